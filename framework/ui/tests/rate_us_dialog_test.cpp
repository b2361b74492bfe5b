// The rate-us dialog: five stars go to the store's review, fewer to the comment page whose texts
// follow the stars, and a comment goes to the game's API and, signed, to the feedback service.
#include <mutex>

#include "engine/base/ref.h"
#include "engine/text/label.h"
#include "engine/ui/edit_box.h"
#include "framework/services/tests/test_support.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/feedback/rate_us_dialog.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/tests/feedback_support.h"
#include "framework/ui/tests/ui_test_support.h"
#include "framework/ui/widgets/waiting_overlay.h"
#include "host/java_registry.h"
#include "platform/mellix/mellix.h"

namespace {

using feedback_test::FeedbackService;
using feedback_test::json;
using feedback_test::Reply;
using feedback_test::Request;
using zorva::FlatButton;
using zorva::RateUsDialog;
using zorva::findChildById;

class RateUsDialogTest : public ui_test::UiTest {
 protected:
  // The address, hooks and Java method are in place before the dialog is shown, so whatever it
  // does from then on reaches the recorders.
  void SetUp() override {
    UiTest::SetUp();
    service = std::make_unique<FeedbackService>(h().http());
    zorva::deployment().baseUrl = h().http().baseUrl() + "/api/";
    // The lock covers both apiBodies and the read of apiReply. Parsing runs with exceptions off: a
    // malformed body is stored as a discarded value instead of throwing inside the handler.
    h().http().on("POST", "/api/feedback", [this](const Request& r) {
      std::lock_guard<std::mutex> lock(mutex);
      apiBodies.push_back(json::parse(std::string(r.body.bytes(), r.body.bytes() + r.body.size()), nullptr, false));
      return apiReply;
    });
    RateUsDialog::setStoreJumpHook([this] { journal.push_back("store jump"); });
    engine::java::JavaRegistry::instance().define(mellix::kJavaClass, "rateInApp", "()V", [this](const auto&) {
      journal.push_back("review");
      return engine::java::JValue{};
    });
    dialog = zorva::show<RateUsDialog>(&helper);
    ASSERT_NE(dialog.get(), nullptr);
    dialog->setCallback([this](int code) { journal.push_back("result " + std::to_string(code)); });
    h().advance(0.5f);
  }
  // The hook and the Java method capture this, so they go before the fixture does. The service was
  // built on the harness's HTTP server and is therefore dropped before the base class takes the
  // harness down.
  void TearDown() override {
    RateUsDialog::setStoreJumpHook(nullptr);
    engine::java::JavaRegistry::instance().clear();
    service.reset();
    UiTest::TearDown();
  }

  // Taps star k of the page shown now.
  void star(int k) {
    // Stars count from 1 and the vector from 0, so star(3) taps index 2; at() throws for a star
    // that does not exist.
    h().tapNode(dialog->getStarButtons().at(static_cast<size_t>(k - 1)));
    h().advance(0.5f);
  }
  // Judges a star by its icon frame; the comparison adds 0 or 1.
  int lit() const {
    int n = 0;
    for (FlatButton* b : dialog->getStarButtons()) n += b->getIconFrame() == "rate/star_sel.png";
    return n;
  }
  std::string commentText(const char* id) const {
    return findChildById<engine::Label>(dialog->getPageNode(RateUsDialog::kComment), id)->getString();
  }
  engine::ui::EditBox* box() const {
    return findChildById<engine::ui::EditBox>(dialog->getPageNode(RateUsDialog::kComment), "editbox");
  }
  // Returns once the thank page is up, which happens for refused comments too. A failed ASSERT
  // leaves this helper only, not the test that called it.
  void submit(const std::string& comment) {
    h().type(box(), comment);
    h().tapNode(findChildById<FlatButton>(dialog->getPageNode(RateUsDialog::kComment), "btn_submit"));
    ASSERT_TRUE(h().runUntil([this] { return dialog->getPage() == RateUsDialog::kThank; }, 20));
    h().advance(0.5f);
  }

  // Declared before dialog, which is given its address, so it is destroyed after it.
  feedback_test::RecordingHelper helper;
  svc_test::EventRecorder stats;
  std::unique_ptr<FeedbackService> service;
  engine::RefPtr<RateUsDialog> dialog;  // held, so a closed dialog can still be asked
  // Callback codes, store jumps and review calls in the order they happened.
  std::vector<std::string> journal;
  std::mutex mutex;
  std::vector<json> apiBodies;
  Reply apiReply{200, "{}"};
};

TEST_F(RateUsDialogTest, FiveStarsCloseTheDialogAndOpenTheReviewAfterIt) {
  EXPECT_EQ(stats.named("Rate_show").size(), 1u);
  // Tapped directly and not through star(), whose half second would hide that the result is
  // reported before the review opens.
  h().tapNode(dialog->getStarButtons().at(4));
  EXPECT_EQ(journal, std::vector<std::string>{"result 0"}) << "the review opens once the dialog leaves";
  h().advance(0.3f);
  EXPECT_EQ(journal, (std::vector<std::string>{"result 0", "store jump", "review"}));
  ASSERT_EQ(stats.named("Rate_submit").size(), 1u);
  EXPECT_EQ(stats.named("Rate_submit")[0].params, json({{"stars", 5}}));
  // The comment page was not even built on this path.
  EXPECT_EQ(dialog->getPageNode(RateUsDialog::kComment), nullptr);
}

TEST_F(RateUsDialogTest, FewerStarsTurnToACommentPageWhoseTextsFollowTheStars) {
  star(3);
  ASSERT_EQ(dialog->getPage(), RateUsDialog::kComment);
  EXPECT_EQ(lit(), 3);
  EXPECT_EQ(commentText("title"), "MELLIX_RATE_US_V2_LOW_STAR_TITLE");
  EXPECT_EQ(box()->getPlaceholder(), "MELLIX_RATE_US_V2_LOW_STAR_HOLDER");
  // getStarButtons now gives the comment page's own stars, so the choice can still be changed here
  // and the texts switch from the low to the high set.
  star(4);
  EXPECT_EQ(lit(), 4);
  EXPECT_EQ(commentText("title"), "MELLIX_RATE_US_V2_HIGH_STAR_TITLE");
  EXPECT_EQ(commentText("desc"), "MELLIX_RATE_US_V2_HIGH_STAR_DESC");
  EXPECT_EQ(box()->getPlaceholder(), "MELLIX_RATE_US_V2_HIGH_STAR_HOLDER");

  // The greet page's buttons no longer act.
  h().tapNode(findChildById<FlatButton>(dialog->getPageNode(RateUsDialog::kGreet), "btn_close"));
  // A close button that still worked would have logged "result 1".
  EXPECT_TRUE(journal.empty());
  star(5);
  h().advance(0.3f);
  EXPECT_EQ(journal, (std::vector<std::string>{"result 0", "store jump", "review"}));
}

TEST_F(RateUsDialogTest, EachNumberOfStarsOnTheGreetPageLeadsWhereItShould) {
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    if (k > 1) {
      // The dialog from SetUp serves k = 1; later rounds need a new one, since the old one has
      // left its greet page.
      dialog->removeFromParent();
      dialog = zorva::show<RateUsDialog>(&helper);
      h().advance(0.5f);
    }
    journal.clear();
    star(k);
    EXPECT_EQ(dialog->getStars(), k);
    if (k == 5) {
      // No "result 0" here: the callback was set only on the dialog SetUp made.
      EXPECT_EQ(journal, (std::vector<std::string>{"store jump", "review"}));
      continue;
    }
    ASSERT_EQ(dialog->getPage(), RateUsDialog::kComment);
    EXPECT_EQ(lit(), k);
    EXPECT_EQ(commentText("title"), k == 4 ? "MELLIX_RATE_US_V2_HIGH_STAR_TITLE" : "MELLIX_RATE_US_V2_LOW_STAR_TITLE");
    EXPECT_TRUE(journal.empty());
  }
}

TEST_F(RateUsDialogTest, ACommentGoesToTheApiCutTo2000BytesAndSignedToTheServiceCutTo990) {
  star(2);
  std::string comment;
  for (int i = 0; i < 834; ++i) comment += "\xe2\x82\xac";  // 2502 bytes
  // The character takes three bytes, and cuts fall between characters. The API limit of 2000 gives
  // 666 * 3 = 1998 bytes, because a 667th would end at 2001; the service limit of 990 is exactly
  // 330 characters.
  submit(comment);
  ASSERT_EQ(apiBodies.size(), 1u);
  EXPECT_EQ(apiBodies[0]["star"], 2);
  const std::string sent = apiBodies[0]["content"];
  EXPECT_EQ(sent.size(), 1998u) << "whole characters only";
  // The thank page does not wait for the service, so its message is awaited separately.
  ASSERT_TRUE(h().runUntil([this] { return !service->messages().empty(); }, 20));
  const json m = service->messages()[0];
  EXPECT_EQ(m["content"][0]["answer"][0].get<std::string>().size(), 990u);
  EXPECT_EQ(m["email"], "");
  EXPECT_EQ(m["option"][0]["answer"], json::array());
  EXPECT_EQ(stats.named("Rate_submit")[0].params, json({{"stars", 2}}));
  // The waiting overlay must be gone by now, or it would cover the thank page.
  EXPECT_EQ(zorva::findChildById<engine::Node>(scene(), zorva::exp::LoadingLayer::kNodeName), nullptr);

  h().tapNode(findChildById<FlatButton>(dialog->getPageNode(RateUsDialog::kThank), "btn_ok"));
  EXPECT_EQ(journal, std::vector<std::string>{"result 0"});
}

TEST_F(RateUsDialogTest, AnEmptyCommentSkipsTheServiceAndAFailedOneStillThanks) {
  // Set before the tap, since the handler copies the reply when the request comes in.
  apiReply = Reply(500, "busy");
  star(1);
  submit("");
  ASSERT_EQ(apiBodies.size(), 1u);
  // The API is asked even for an empty comment, and its refusal shows only in the log and in the
  // absent Rate_submit event.
  EXPECT_EQ(apiBodies[0], json({{"star", 1}, {"content", ""}}));
  EXPECT_TRUE(stats.named("Rate_submit").empty()) << "only an accepted comment counts";
  EXPECT_TRUE(service->calls().empty());
  EXPECT_TRUE(logged("[RateUs]"));
  EXPECT_EQ(dialog->getPage(), RateUsDialog::kThank);
}

TEST_F(RateUsDialogTest, LaterClosesWithCodeOne) {
  h().tapNode(findChildById<FlatButton>(dialog->getPageNode(RateUsDialog::kGreet), "btn_close"));
  // Code 1 sets this way out apart from the 0 that follows a rating.
  EXPECT_EQ(journal, std::vector<std::string>{"result 1"});
  EXPECT_EQ(stats.named("Rate_later").size(), 1u);
  EXPECT_TRUE(stats.named("Rate_submit").empty());
}

}  // namespace
