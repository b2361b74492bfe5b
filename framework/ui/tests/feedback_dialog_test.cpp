// The feedback form against the loopback feedback and file services: options, the e-mail check,
// pictures from the picker's folder (deduplicated by MD5 at the file service), the request chain,
// and what a fault leaves behind: the form open with everything typed, the overlay gone, and no
// picture file deleted that the form was not given.
#include <filesystem>
#include <fstream>

#include "engine/base/ref.h"
#include "engine/platform/file_system.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/list_view.h"
#include "framework/services/tests/test_support.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/feedback/feedback_dialog.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/tests/feedback_support.h"
#include "framework/ui/tests/ui_test_support.h"
#include "framework/ui/widgets/picture_preview.h"
#include "host/java_registry.h"
#include "platform/mellix/mellix.h"
#include "platform/mellix/image_pick.h"

namespace {

using feedback_test::FeedbackService;
using feedback_test::json;
using feedback_test::Reply;
using zorva::FeedbackDialog;
using zorva::FlatButton;
using zorva::findChildById;

// Each test drives the form as a player does and then reads four witnesses: the helper's record of
// what was shown, the recorded events, the service's calls and messages, and the result codes.
class FeedbackDialogTest : public ui_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Comes after the base's SetUp, because it needs the harness's http.
    service = std::make_unique<FeedbackService>(h().http());
  }
  void TearDown() override {
    // The service goes before the base tears down the harness whose http it was given.
    service.reset();
    // The registry is shared by the whole process, so a Java method defined by one test would
    // otherwise still answer in the next.
    engine::java::JavaRegistry::instance().clear();
    UiTest::TearDown();
  }

  // Shows a new form, records its result codes and waits for the entrance. Assigning dialog lets
  // go of the form held before, so a test may call this in a loop.
  FeedbackDialog* open() {
    dialog = zorva::show<FeedbackDialog>(&helper);
    EXPECT_NE(dialog.get(), nullptr);
    if (dialog) dialog->setCallback([this](int code) { results.push_back(code); });
    h().advance(0.5f);
    return dialog.get();
  }
  // Rows count from 0; at() throws on a row that does not exist.
  void tick(size_t row) { h().tapNode(findChildById<FlatButton>(dialog->getOptionRows().at(row), "btn_item")); }
  void type(const std::string& box, const std::string& text) {
    h().type(findChildById<engine::ui::EditBox>(dialog.get(), box), text);
  }
  // A file the picker would have put in its folder.
  std::string pictureFile(const std::string& name, const std::string& bytes) {
    const std::string folder = FeedbackDialog::pickerFolder();
    std::filesystem::create_directories(folder);
    return write(folder + name, bytes);
  }
  static std::string write(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Stands in for the picker's answer. Code 0 offers the picture; 1 and 2 are the codes that add
  // nothing, and 2 also shows "no permission". The result lives on the stack, so it is valid just
  // for the length of the dispatch.
  void pick(const std::string& path, int code = 0) {
    ImagePickResult result{path, code};
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustom(kImagePickerEvent, &result);
  }
  // Taps submit and waits until the chain has settled (the overlay is gone again).
  void submit() {
    h().tapNode(findChildById<FlatButton>(dialog.get(), "btn_submit"));
    // A form refused before sending raises no overlay, so the wait ends at once. A failed ASSERT
    // leaves this helper but not the test that called it.
    ASSERT_TRUE(h().runUntil([this] { return !helper.loading; }, 20));
    h().advance(0.5f);
  }
  // A form playing its exit does not count as open, although it still has a parent.
  bool isOpen() const { return dialog && dialog->getParent() && !dialog->isDismissing(); }
  // A form ready to send: the first option, a valid address and a message.
  void fillIn() {
    tick(0);
    type("edit_email", "player@example.com");
    type("edit_content", "The board froze");
  }

  // Declared before dialog and so destroyed after it, because the form is given a pointer to this
  // helper.
  feedback_test::RecordingHelper helper;
  svc_test::EventRecorder stats;
  std::unique_ptr<FeedbackService> service;
  engine::RefPtr<FeedbackDialog> dialog;  // held, so a closed form can still be asked
  std::vector<int> results;
};

TEST_F(FeedbackDialogTest, AMessageWithTwoEqualPicturesUploadsTheFileOnceAndCarriesBothAddresses) {
  open();
  // Ticked in reverse, row 3 before row 0, so that the answers show whether row order is kept.
  tick(3);
  tick(0);
  type("edit_email", "player@example.com");
  std::string text;
  for (int i = 0; i < 600; ++i) text += "\xc3\xa9";  // 1200 bytes
  type("edit_content", text);
  const std::string first = pictureFile("a.png", "picture bytes");
  // Another name with the same bytes: the file service tells files apart by content.
  const std::string second = pictureFile("b.png", "picture bytes");
  pick(first);
  pick(second);
  ASSERT_EQ(dialog->getPictures().size(), 2u);
  submit();

  // One token serves both pictures. The second preUpload finds the bytes already there, so no
  // second upload follows.
  EXPECT_EQ(service->calls(), (std::vector<std::string>{"token", "preUpload", "upload", "preUpload", "message"}));
  ASSERT_EQ(service->messages().size(), 1u);
  const json m = service->messages()[0];
  const std::string url = service->urlOf("picture bytes");
  // One address for each picture, joined by a semicolon, even though both are the same.
  EXPECT_EQ(m["url"], url + ";" + url);
  EXPECT_EQ(m["option"][0]["answer"], json({"Too many ads", "Game is fun"})) << "row order, not tap order";
  EXPECT_EQ(m["email"], "player@example.com");
  const std::string sent = m["content"][0]["answer"][0];
  // Each é takes two bytes, so 990 bytes are 495 whole characters of the 600 typed.
  EXPECT_EQ(sent.size(), 990u) << "cut at a character boundary";
  EXPECT_EQ(results, std::vector<int>{FeedbackDialog::kResultSent});
  EXPECT_EQ(helper.shown, (std::vector<std::string>{"loading", "loaded", "thanks"}));
  for (const char* e : {"Feedback_dialog_show", "Feedback_dialog_submit", "Feedback_dialog_submit_success"})
    EXPECT_EQ(stats.named(e).size(), 1u) << e;
  // Lets the exit finish; the form's files are checked once it is gone.
  h().advance(1);
  EXPECT_EQ(dialog->getParent(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(first)) << "the picker's copies go with the form";
  EXPECT_FALSE(std::filesystem::exists(second));
}

TEST_F(FeedbackDialogTest, ASecondSubmitAfterAFailedPostUploadsNothingAgain) {
  open();
  fillIn();
  pick(pictureFile("a.png", "one"));
  pick(pictureFile("b.png", "two"));
  // Token and uploads still work; the chain breaks at its last step.
  service->fail("message", Reply(500, "busy"));
  submit();
  EXPECT_TRUE(isOpen());
  // The addresses outlive the failure, which is what lets the next submit skip the uploads.
  EXPECT_EQ(dialog->getUploadedAddresses().size(), 2u);

  service->heal();
  // Empties the call log, so the list below holds the second attempt alone.
  service->forget();
  submit();
  // The token is asked for again, but neither preUpload nor upload is.
  EXPECT_EQ(service->calls(), (std::vector<std::string>{"token", "message"}));
  ASSERT_EQ(service->messages().size(), 1u);
  EXPECT_EQ(service->messages()[0]["url"], service->urlOf("one") + ";" + service->urlOf("two"));
}

TEST_F(FeedbackDialogTest, AServiceFaultLeavesTheFormAsItWasWithTheOverlayGone) {
  // Each step fails in several ways: an error status, a reply that is not JSON or is cut short,
  // JSON without the expected field, and a dropped connection.
  const std::pair<std::string, Reply> faults[] = {
      {"token", Reply(500, "busy")},
      {"token", Reply(200, "<html>not json")},
      {"token", Reply(200, R"({"data":{"tok":"x"}})")},
      {"token", Reply::dropped()},  // what a timed-out transfer reports
      {"upload", Reply(500, "busy")},
      {"upload", Reply(200, R"({"ret":0,)")},
      {"upload", Reply::dropped()},
      {"message", Reply(500, "busy")},
      {"message", Reply::dropped()},
  };
  for (const auto& [what, reply] : faults) {
    SCOPED_TRACE(what + " " + std::to_string(reply.status) + " " + reply.body);
    helper.shown.clear();
    open();
    fillIn();
    // The bytes differ in each round. With equal ones the file service could know the picture from
    // an earlier round and skip the upload that is meant to fail.
    const std::string picture = pictureFile("a.png", "bytes of " + what + reply.body);
    pick(picture);
    service->fail(what, reply);
    submit();
    EXPECT_TRUE(isOpen());
    // "loaded" follows "loading" even on a fault, and no "thanks" comes after it.
    EXPECT_EQ(helper.shown, (std::vector<std::string>{"loading", "loaded"}));
    EXPECT_EQ(findChildById<engine::ui::EditBox>(dialog.get(), "edit_email")->getText(), "player@example.com");
    EXPECT_EQ(dialog->getPictures().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(picture));
    // Collected over all rounds: no fault may report a result.
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(logged("[Feedback]"));
    // The form stayed open, so it is taken off by hand before the next round opens a new one.
    dialog->removeFromParent();
    service->heal();
  }
}

TEST_F(FeedbackDialogTest, AFormWithoutOptionOrWithABadAddressSendsNothing) {
  open();
  submit();
  // The sole entry, so the overlay never appeared.
  EXPECT_EQ(helper.shown, std::vector<std::string>{"no option"});
  EXPECT_TRUE(stats.named("Feedback_dialog_submit").empty());

  tick(1);
  // The domain has no dot, so the address is refused although an option is now ticked.
  type("edit_email", "player@example");
  submit();
  EXPECT_EQ(helper.shown.back(), "no email");
  EXPECT_EQ(stats.named("Feedback_dialog_submit").size(), 1u) << "sent whatever the address check gives";
  EXPECT_TRUE(service->calls().empty());
  EXPECT_TRUE(isOpen());
}

TEST(FeedbackEmailTest, TheWholeAddressMustMatchWithin100Bytes) {
  const std::string local64(64, 'a');
  // 64 + 1 + 31 + 4 = 100 bytes, the longest address accepted. One more letter makes ".comm",
  // which is still well formed, so the 101-byte case fails on length alone.
  const std::string at100 = local64 + "@" + std::string(31, 'b') + ".com";  // 100 bytes
  ASSERT_EQ(at100.size(), 100u);
  const std::pair<std::string, bool> cases[] = {
      {"player@example.com", true},
      {"first.last+tag@mail.example.co", true},
      {"o'neil!#$%&*/=?^_`{|}~-@x.io", true},
      {at100, true},
      {at100 + "m", false},  // 101 bytes
      {"", false},
      {"player@example", false},       // no dot in the domain
      {"@example.com", false},         // nothing before the at sign
      {"player@.example.com", false},  // the domain begins with a dot
      {"player@exam-.com", false},     // a label ends with a hyphen
      {"pla yer@example.com", false},
      {"jos\xc3\xa9@example.com", false},
      {"player@example.com trailing", false},
      {"a..b@example.com", false},
  };
  for (const auto& [email, valid] : cases) EXPECT_EQ(zorva::isValidFeedbackEmail(email), valid) << email;
}

TEST_F(FeedbackDialogTest, PicturesComeFromThePickersFolderUpToTheMaximum) {
  open();
  engine::ui::ListView* list = findChildById<engine::ui::ListView>(dialog.get(), "pic_list");
  ASSERT_NE(list, nullptr);
  ASSERT_NE(dialog->getAddPictureButton(), nullptr);
  int picks = 0;
  engine::java::JavaRegistry::instance().define(mellix::kJavaClass, "pickImage", "()V", [&picks](const auto&) {
    ++picks;
    return engine::java::JValue{};
  });
  h().tapNode(dialog->getAddPictureButton());
  EXPECT_EQ(picks, 1) << "the add-picture button asks the Java side";

  // Refused, with a log line, and never deleted: outside the folder, missing, too large.
  const std::string outside = write(h().writablePath("elsewhere.png"), "mine");
  // Begins with the folder's path but climbs out of it, so comparing the start of the path would
  // not be enough to refuse it.
  const std::string escape = FeedbackDialog::pickerFolder() + "../elsewhere.png";
  // One byte over the limit.
  const std::string huge = pictureFile("huge.png", std::string(FeedbackDialog::kMaxPictureBytes + 1, 'x'));
  for (const std::string& path : {outside, escape, FeedbackDialog::pickerFolder() + "gone.png", huge}) {
    // Cleared each time, so that every path has to produce its own refusal.
    engine::logcap::clear();
    pick(path);
    EXPECT_TRUE(dialog->getPictures().empty()) << path;
    EXPECT_TRUE(logged("[Feedback] picture refused")) << path;
  }
  pick("", 2);
  EXPECT_EQ(helper.shown, std::vector<std::string>{"no permission"});
  // The file is there and in the right folder; the code alone keeps it out.
  pick(pictureFile("odd.png", "x"), 1);
  EXPECT_TRUE(dialog->getPictures().empty());

  // One more than the form takes: the first three fill it.
  for (const char* name : {"1.png", "2.png", "3.png", "4.png"}) pick(pictureFile(name, name));
  ASSERT_EQ(dialog->getPictures().size(), 3u) << "the fourth is ignored";
  // A full form has no add button, so the list holds the three pictures and nothing else.
  EXPECT_EQ(dialog->getAddPictureButton(), nullptr);
  EXPECT_EQ(list->getItems().size(), 3u);
  // The list runs the other way from getPictures(), which keeps the order of adding.
  EXPECT_EQ(list->getItems().front(), dialog->getPictures().back()) << "newest first";

  h().tapNode(dialog->getPictures().back()->getContent());
  h().advance(0.2f);
  const auto isPreview = [](engine::Node* n) { return dynamic_cast<zorva::PictureView*>(n) != nullptr; };
  ASSERT_EQ(h().findAll(isPreview).size(), 1u) << "a thumbnail opens its preview";
  // The cast is sound because the search matched this very type.
  static_cast<zorva::PictureView*>(h().findAll(isPreview)[0])->dismiss();
  h().advance(0.5f);

  // The front is the oldest picture, 1.png; deleting it makes room, and the add button returns.
  h().tapNode(findChildById<FlatButton>(dialog->getPictures().front(), "delete_btn"));
  ASSERT_EQ(dialog->getPictures().size(), 2u);
  ASSERT_NE(dialog->getAddPictureButton(), nullptr);
  EXPECT_EQ(list->getItems().back(), dialog->getAddPictureButton()) << "back at the end";

  h().tapNode(findChildById<FlatButton>(dialog.get(), "btn_close"));
  h().advance(1);
  EXPECT_EQ(results, std::vector<int>{FeedbackDialog::kResultClosed});
  EXPECT_EQ(stats.named("Feedback_dialog_close").size(), 1u);
  EXPECT_EQ(dialog->getParent(), nullptr);
  // The refused file outside the folder survives the closing of the form.
  EXPECT_TRUE(std::filesystem::exists(outside));
  // The picker's folder is emptied of these on closing, including 1.png, already taken off the
  // form, and huge.png, which was never accepted.
  for (const char* name : {"1.png", "2.png", "3.png", "huge.png"})
    EXPECT_FALSE(std::filesystem::exists(FeedbackDialog::pickerFolder() + name)) << name;
}

TEST_F(FeedbackDialogTest, TheClearButtonShowsOnlyWhileTheAddressHoldsText) {
  // Emptied before the form opens, since the add button is built from this layout.
  helper.addPictureXml.clear();
  open();
  EXPECT_EQ(dialog->getAddPictureButton(), nullptr) << "no layout, no pictures";
  auto* clear = findChildById<FlatButton>(dialog.get(), "btn_clear");
  ASSERT_NE(clear, nullptr);
  // The box starts out empty, so there is nothing to clear yet.
  EXPECT_FALSE(clear->isVisible());
  type("edit_email", "p@example.com");
  EXPECT_TRUE(clear->isVisible());
  h().tapNode(clear);
  EXPECT_EQ(findChildById<engine::ui::EditBox>(dialog.get(), "edit_email")->getText(), "");
  // Clearing by the button hides it again, just as typing had shown it.
  EXPECT_FALSE(clear->isVisible());
}

}  // namespace
