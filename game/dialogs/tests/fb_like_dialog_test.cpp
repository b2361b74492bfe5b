// The invitation to the game's social page: yes opens the page and closes shortly after, no
// closes, and the panel has no close button of its own.
#include "game/dialogs/fb_like_dialog.h"

#include "framework/services/config/deployment.h"
#include "framework/ui/dialog/factories.h"
#include "game/dialogs/tests/dialog_support.h"
#include "host/java_registry.h"
#include "platform/mellix/mellix.h"

namespace {

using engine::java::JavaRegistry;
using engine::java::JValue;

// Replaces the Java call that opens the page with a recorder, so the test can tell when the page
// was asked for relative to the dialog's own closing.
class FbLikeDialogTest : public dialogs_test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The dialog is not handed the id; the value has to be in the deployment settings before it is
    // shown, and it comes back as the first argument of the Java call.
    zorva::deployment().fbPageId = "1048576";
    JavaRegistry::instance().define(mellix::kJavaClass, "openFbPage", "(Ljava/lang/String;Ljava/lang/String;)V",
                                    [this](const auto& args) {
                                      // Both arguments are joined with a slash, so one comparison
                                      // covers the id, the name and their order: "1048576" and
                                      // "Prendavix" are recorded as "1048576/Prendavix".
                                      pages.push_back(std::get<std::string>(args[0]) + "/" + std::get<std::string>(args[1]));
                                      return JValue{};
                                    });
  }
  std::vector<std::string> pages;
};

TEST_F(FbLikeDialogTest, YesOpensThePageThenClosesAndNoJustCloses) {
  auto* d = zorva::show<FbLikeDialog>();
  ASSERT_NE(d, nullptr);
  h.step();
  EXPECT_EQ(h.find("btn_close", d), nullptr);
  ASSERT_NE(h.find("fb_gift", d), nullptr);
  h.advance(1);
  ASSERT_TRUE(h.tapByName("btn_yes"));
  EXPECT_EQ(pages, std::vector<std::string>({"1048576/Prendavix"}));
  EXPECT_FALSE(d->isDismissing()) << "the page opens first";
  // A quarter of a second after the tap the dialog has begun to close, and half a second later its
  // node has left the scene.
  h.advance(0.25f);
  EXPECT_TRUE(d->isDismissing());
  h.advance(0.5f);
  EXPECT_EQ(h.find("fb_like_dialog"), nullptr);

  auto* again = zorva::show<FbLikeDialog>();
  ASSERT_NE(again, nullptr);
  h.advance(1);
  ASSERT_TRUE(h.tapByName("btn_no"));
  EXPECT_TRUE(again->isDismissing());
  // The list still holds the entry from the first dialog, so a size of one means that the no
  // button added nothing.
  EXPECT_EQ(pages.size(), 1u);
}

}  // namespace
