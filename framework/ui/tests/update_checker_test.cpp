// The update message end to end: the API answers on the loopback server, the checker verifies
// the answer and places a small stand-in of the game's dialog, whose buttons then run their
// actions against the recorded Java side and the settings store.
#include "framework/ui/update/update_checker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/render/color_layer.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/transition.h"
#include "engine/text/label.h"
#include "framework/services/config/deployment.h"
#include "framework/ui/update/base_update_dialog.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/text/label_factory.h"
#include "framework/services/tests/harness_support.h"

using engine::java::JValue;
using engine::test::Reply;
using engine::test::Request;
using nlohmann::json;
using zorva::UpdateChecker;

namespace {

// Follows an update message from the request to the press of a button. The local server answers
// checkUpdate, UpdateChecker verifies the answer, and the factory passed to showUpdateIfAny builds
// the dialog placed on the running scene. The checker is static and holds one check at a time,
// which ends when its dialog is placed, so the fixture resets it before and after each test.
// Effects are read from the dialog's codes (0 update, 1 openUrl, 2 cancel, 3 skip), from the links
// handed to Java and from the skip_update setting.
struct DialogOptions {
  bool titleLabel = true;
  bool messageLabel = true;
  int buttons = 3;
  zorva::DialogBase::AnimationStyle style = zorva::DialogBase::kPop;
};

// A stand-in of the game's dialog: a board with a title label, a message label and up to three
// flat buttons side by side.
class TestUpdateDialog : public zorva::BaseUpdateDialog {
 public:
  explicit TestUpdateDialog(DialogOptions o) : options(o) { animationStyle = o.style; }

  void makeContent() override {
    auto* board = engine::ColorLayer::create(engine::Color4B(255, 255, 255, 255), 700, 400);
    // Centred in the 750 by 1334 view: (750 - 700) / 2 = 25 and (1334 - 400) / 2 = 467.
    board->setPosition(25, 467);
    content = board;
    // The placeholder text shows whether a binding replaced or cleared it.
    if (options.titleLabel) title = zorva::makeSystemLabel(board, "placeholder", 30, engine::Color4B::BLACK);
    if (options.messageLabel) message = zorva::makeSystemLabel(board, "placeholder", 24, engine::Color4B::BLACK);
    for (int i = 0; i < options.buttons; ++i) {
      auto* b = zorva::FlatButton::create();
      b->setContentSize({200, 80});
      // x is 30, 260 and 490, so the 200 wide buttons stay 30 apart on the 700 wide board.
      b->setPosition(30.f + 230.f * static_cast<float>(i), 40);
      board->addChild(b);
      buttons.push_back(b);
    }
  }

  engine::Label* getTitleLabel() override { return title; }
  engine::Label* getMessageLabel() override { return message; }
  // Null for an index the dialog has no button for. A message may carry more buttons than the
  // dialog offers, and the binding runs into this.
  zorva::FlatButton* getButton(int index) override {
    return index >= 0 && index < static_cast<int>(buttons.size()) ? buttons[static_cast<size_t>(index)] : nullptr;
  }
  // Notes the scale at the time of the call, since sizes measured in the middle of a scaling
  // animation would come out wrong.
  void updateLayout() override {
    ++layouts;
    scaleDuringLayout = content->getScale();
  }
  engine::Node* board() const { return content; }

  DialogOptions options;
  engine::Label* title = nullptr;
  engine::Label* message = nullptr;
  // Not retained; the board owns the buttons, so they live as long as the dialog's content.
  std::vector<zorva::FlatButton*> buttons;
  int layouts = 0;
  // -1 until a layout has run.
  float scaleDuringLayout = -1;
};

json button(const std::string& title, const std::string& action) { return {{"title", title}, {"action", action}}; }

// A valid message with two buttons. With the default null the id key is left out entirely, which
// is a case of its own for the checker.
json message(json id = json()) {
  json result = {{"title", "New version"},
                 {"msg", "Fresh tiles inside"},
                 {"buttons", json::array({button("Update", "update"), button("Later", "cancel")})}};
  if (!id.is_null()) result["id"] = id;
  return result;
}

// The checker expects the message under "result"; a bare message is refused.
std::string reply(const json& result) { return json{{"result", result}}.dump(); }

// Sets up the server's answer, the recorded Java calls and the scene, and offers helpers that take
// a check up to the placed dialog.
class UpdateCheckTest : public svc_test::HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    // A check left by an earlier test would make startCheck do nothing.
    UpdateChecker::reset();
    zorva::deployment().baseUrl = h().http().baseUrl() + "/api/";
    if (runSceneAtStart) {
      scene = engine::Scene::create();
      h().runScene(scene);
    }
    // Reads answer at the time of the request, so a test can change the reply between checks
    // without registering a new handler.
    h().http().on("GET", "/api/checkUpdate", [this](const Request&) {
      std::lock_guard<std::mutex> lock(mutex);
      return answer;
    });
    // The package name ends up in the store link.
    javaText("getPackage", "com.vorqane.tiles");
    java().define(mellix::kJavaClass, "openLink", "(Ljava/lang/String;)V", [this](const auto& args) {
      opened.push_back(std::get<std::string>(args[0]));
      return JValue{};
    });
  }
  void TearDown() override {
    UpdateChecker::reset();
    // The held dialogs are let go while the engine still exists.
    made.clear();
    HarnessTest::TearDown();
  }

  // Takes the lock because the server's handler reads the same reply.
  void answerWith(Reply r) {
    std::lock_guard<std::mutex> lock(mutex);
    answer = std::move(r);
  }
  void answerWith(const json& result) { answerWith(Reply(200, reply(result))); }

  // A factory that makes the stand-in and remembers what it made.
  zorva::UpdateDialogFactory factory(DialogOptions o = {}) {
    // Copies the options, since the factory may be called long after this function has returned.
    return [this, o] {
      auto* d = new TestUpdateDialog(o);
      if (!d->init(0)) {
        // Not autoreleased yet, so a failed dialog has to be deleted by hand. The cast gives both
        // returns the same type, which the lambda's deduced return type requires.
        delete d;
        return static_cast<TestUpdateDialog*>(nullptr);
      }
      d->autorelease();
      d->setCallback([this](int code) { codes.push_back(code); });
      // Takes a reference of its own, which outlasts the pending autorelease.
      made.emplace_back(d);
      return d;
    };
  }

  // Starts a check and waits for its reply to be handled (the checker has an answer or the
  // request was answered and a frame has passed).
  void startAndAnswer() {
    // Compared with the count before the check, so it works for second and later checks as well.
    // The count rises when the request reaches the server; settling then lets the reply be
    // handled.
    const size_t before = h().http().requestCount();
    UpdateChecker::startCheck();
    ASSERT_TRUE(h().runUntil([&] { return h().http().requestCount() > before; }));
    h().settle();
  }

  // A check whose answer is in, then the dialog asked for: it must be placed at once.
  TestUpdateDialog* shown(const json& result, DialogOptions o = {}) {
    // The order is needed: the reply must be set before the request goes out, and the answer must
    // be in before the dialog is asked for. Returns null when none was made, so callers assert on
    // it.
    answerWith(result);
    startAndAnswer();
    EXPECT_TRUE(UpdateChecker::showUpdateIfAny(factory(o)));
    if (made.empty()) return nullptr;
    h().advance(0.5f);  // the enter animation
    return made.back().get();
  }

  // True only for a direct child of the fixture's scene that is also running; a dialog that
  // finished leaving fails both.
  bool onScene(const engine::Node* node) const { return node && node->getParent() == scene && node->isRunning(); }

  // Read in SetUp, so a derived fixture changes it in its constructor.
  bool runSceneAtStart = true;
  std::mutex mutex;
  Reply answer{200, reply(message())};
  engine::Scene* scene = nullptr;
  // Held, so a dialog can be inspected after it left the scene.
  std::vector<engine::RefPtr<TestUpdateDialog>> made;
  std::vector<int> codes;
  std::vector<std::string> opened;
};

TEST_F(UpdateCheckTest, ALateAnswerShowsOnTheSceneRunningWhenItArrives) {
  // The server holds its answer until the test lets it go.
  auto gate = std::make_shared<std::promise<void>>();
  // A shared future can be copied into the handler, which a plain one cannot.
  std::shared_future<void> released = gate->get_future().share();
  // Drops the handler from SetUp, which would answer at once.
  h().http().reset();
  h().http().on("GET", "/api/checkUpdate", [released](const Request&) {
    // The limit keeps a failing test from blocking the server for good.
    released.wait_for(std::chrono::seconds(10));
    return Reply(200, reply(message(5)));
  });

  UpdateChecker::startCheck();
  // False because no answer is in yet, but the factory is remembered: the dialog appears later
  // without a second call.
  EXPECT_FALSE(UpdateChecker::showUpdateIfAny(factory()));
  EXPECT_TRUE(made.empty());

  auto* later = engine::Scene::create();
  // The scene changes between the question and the answer; the dialog must go to the new one and
  // not to the scene that was running when it was asked for.
  h().runScene(later);
  gate->set_value();
  ASSERT_TRUE(h().runUntil([&] { return !made.empty(); }));

  TestUpdateDialog* d = made.back().get();
  EXPECT_EQ(d->getParent(), later);
  EXPECT_EQ(d->getLocalZOrder(), 500);
  EXPECT_EQ(d->title->getString(), "New version");
  EXPECT_EQ(d->message->getString(), "Fresh tiles inside");
  EXPECT_EQ(d->getButtonCount(), 2);
  EXPECT_EQ(d->buttons[0]->getText(), "Update");
  EXPECT_EQ(d->buttons[1]->getText(), "Later");
  EXPECT_EQ(d->buttons[2]->getText(), "") << "a button the message does not use is left alone";
  // The current language goes along as a query parameter.
  EXPECT_EQ(h().http().lastRequest().target, "/api/checkUpdate?language=en");
  EXPECT_EQ(UpdateChecker::current(), nullptr) << "the check ends with the dialog";

  h().settle();
  EXPECT_EQ(made.size(), 1u) << "at most one dialog per check";
}

TEST_F(UpdateCheckTest, OneCheckAtATimeAndANewOneAfterTheDialog) {
  UpdateChecker::startCheck();
  // Ignored, because a check is already running; the server sees one request.
  UpdateChecker::startCheck();
  h().settle();
  EXPECT_EQ(h().http().requestCount(), 1u);
  ASSERT_NE(UpdateChecker::current(), nullptr);
  EXPECT_TRUE(UpdateChecker::current()->hasAnswer());

  EXPECT_TRUE(UpdateChecker::showUpdateIfAny(factory()));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(onScene(made[0].get()));
  EXPECT_EQ(made[0]->getLocalZOrder(), 500);
  EXPECT_FALSE(UpdateChecker::showUpdateIfAny(factory())) << "no check any more";

  // Placing the dialog ended the first check, so this one sends a request again.
  UpdateChecker::startCheck();
  h().settle();
  EXPECT_EQ(h().http().requestCount(), 2u);
}

TEST_F(UpdateCheckTest, ShowingWithoutACheckAnswersFalse) {
  EXPECT_FALSE(UpdateChecker::showUpdateIfAny(factory()));
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(h().http().requestCount(), 0u);
}

TEST_F(UpdateCheckTest, BadRepliesGiveNoDialogAndNoSecondRequest) {
  struct Case {
    const char* what;
    Reply reply;
    // How many "Invalid json" lines the reply should log. Only a successful reply that does not
    // parse logs one; refused messages and failed requests log none.
    size_t jsonLogLines;
  };
  json four = message();
  four["buttons"].push_back(button("a", "cancel"));
  // With the two default buttons this makes four, one over the limit of three.
  four["buttons"].push_back(button("b", "cancel"));
  json noAction = message();
  noAction["buttons"][1].erase("action");
  const std::vector<Case> cases = {
      {"server error", Reply(500, reply(message())), 0},
      {"not JSON", Reply(200, "<html>busy</html>"), 1},
      {"four buttons", Reply(200, reply(four)), 0},
      {"a button without action", Reply(200, reply(noAction)), 0},
      {"dropped connection", Reply::dropped(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A check that failed still counts as the current one, so without this the next case would
    // send nothing.
    UpdateChecker::reset();
    h().http().reset();
    h().http().on("GET", "/api/checkUpdate", [r = c.reply](const Request&) { return r; });
    engine::logcap::clear();

    startAndAnswer();
    EXPECT_FALSE(UpdateChecker::showUpdateIfAny(factory()));
    h().settle();
    EXPECT_TRUE(made.empty());
    ASSERT_NE(UpdateChecker::current(), nullptr) << "the check stays, without answer";
    EXPECT_FALSE(UpdateChecker::current()->hasAnswer());
    EXPECT_EQ(engine::logcap::count("Invalid json"), c.jsonLogLines);

    UpdateChecker::startCheck();
    h().settle();
    // The second startCheck sent nothing: a check without an answer blocks new ones until it is
    // reset.
    EXPECT_EQ(h().http().requestCount(), 1u);
  }
}

TEST_F(UpdateCheckTest, VerificationOfTheAnswer) {
  h().settings().setInt("skip_update", 7);
  struct Case {
    const char* what;
    json response;
    bool valid;
  };
  // Takes the valid message and replaces one key, so a case fails for that key alone.
  auto with = [](const char* key, json value) {
    json r = message();
    r[key] = std::move(value);
    return json{{"result", r}};
  };
  auto buttons = [&](json list) { return with("buttons", std::move(list)); };
  // Several ids would turn into the skipped 7 under a careless conversion: "7" by parsing, 7.5 by
  // truncation, and 4294967303 = 2^32 + 7 by keeping the low 32 bits. They have to count as no id,
  // so these messages remain valid. An unknown action is valid too, and its button simply does
  // nothing.
  const std::vector<Case> cases = {
      {"plain message", json{{"result", message()}}, true},
      {"one button, nothing else", json{{"result", {{"buttons", {button("Ok", "cancel")}}}}}, true},
      {"three buttons", buttons({button("a", "update"), button("b", "skip"), button("c", "cancel")}), true},
      {"an unknown action", buttons({button("a", "later")}), true},
      {"another id", with("id", 8), true},
      {"the skipped id", with("id", 7), false},
      {"a text id counts as none", with("id", "7"), true},
      {"a fractional id counts as none", with("id", 7.5), true},
      {"an id out of range counts as none", with("id", 4294967303LL), true},
      {"a boolean id counts as none", with("id", true), true},
      {"no buttons", buttons(json::array()), false},
      {"four buttons", buttons({button("a", "x"), button("b", "x"), button("c", "x"), button("d", "x")}), false},
      {"buttons not a list", buttons(json{{"title", "a"}, {"action", "cancel"}}), false},
      {"a button that is text", buttons({"Update"}), false},
      {"a button without title", buttons({{{"action", "cancel"}}}), false},
      {"a button whose action is a number", buttons({{{"title", "a"}, {"action", 1}}}), false},
      {"a title that is not text", with("title", 3), false},
      {"a null message", with("msg", nullptr), false},
      {"no buttons key", json{{"result", {{"title", "t"}}}}, false},
      {"result not an object", json{{"result", json::array({message()})}}, false},
      {"no result", message(), false},
      {"not an object", json::array({1, 2}), false},
      {"null", json(), false},
  };
  // Used directly, without a request; verification depends only on the response and the stored
  // skip.
  zorva::UpdateCheckerImpl checker;
  for (const Case& c : cases) EXPECT_EQ(checker.verifyResponse(c.response), c.valid) << c.what;
}

TEST_F(UpdateCheckTest, AMessageWithoutIdIsShownAndItsSkipStoresNothing) {
  // An id skipped earlier, which a skip without an id must not overwrite.
  h().settings().setInt("skip_update", 3);
  json withSkip = message();
  withSkip["buttons"][1] = button("Never", "skip");
  TestUpdateDialog* d = shown(withSkip);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(onScene(d));

  h().tapNode(d->buttons[1]);
  EXPECT_EQ(codes, std::vector<int>{3});
  EXPECT_TRUE(d->isDismissing());
  EXPECT_EQ(h().settings().getInt("skip_update", -1), 3) << "the earlier skip is kept";
}

TEST_F(UpdateCheckTest, ASkippedMessageStaysHiddenAndOthersStillShow) {
  json skippable = message(7);
  // The second button becomes a skip, which stores the message's id 7.
  skippable["buttons"][1] = button("Never", "skip");
  TestUpdateDialog* d = shown(skippable);
  ASSERT_NE(d, nullptr);
  h().tapNode(d->buttons[1]);
  EXPECT_EQ(codes, std::vector<int>{3});
  EXPECT_TRUE(d->isDismissing());
  h().advance(1);
  EXPECT_FALSE(onScene(d));

  // The id survives the process.
  h().kill();
  // Still there after the kill, so the id was written to storage and not merely kept in memory.
  EXPECT_EQ(h().settings().getInt("skip_update", -1), 7);

  made.clear();
  answerWith(message(7));
  startAndAnswer();
  // The same id arrives again and is refused, so the check has no answer to show.
  EXPECT_FALSE(UpdateChecker::showUpdateIfAny(factory()));
  h().settle();
  EXPECT_TRUE(made.empty());

  // The refused check is still current and would block the one that shown() starts.
  UpdateChecker::reset();
  EXPECT_NE(shown(message(8)), nullptr);
}

TEST_F(UpdateCheckTest, UpdateOpensTheStoreAndStaysOpenCancelCloses) {
  TestUpdateDialog* d = shown(message(1));
  ASSERT_NE(d, nullptr);
  // Clears earlier calls, so a getPackage found below comes from the tap.
  java().clearCalls();

  h().tapNode(d->buttons[0]);
  EXPECT_EQ(codes, std::vector<int>{0});
  EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.vorqane.tiles"});
  bool sawPackage = false;
  for (const auto& call : java().calls()) sawPackage |= call.method == "getPackage";
  EXPECT_TRUE(sawPackage);
  h().advance(1);
  // Unlike the other known actions, update leaves the dialog open, so the player finds it again on
  // returning from the store.
  EXPECT_TRUE(onScene(d));
  EXPECT_FALSE(d->isDismissing());

  h().tapNode(d->buttons[1]);
  // The same dialog reports twice: 0 for update, then 2 for cancel.
  EXPECT_EQ(codes, (std::vector<int>{0, 2}));
  EXPECT_TRUE(d->isDismissing());
  h().advance(1);
  EXPECT_FALSE(onScene(d));
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(UpdateCheckTest, ADialogThatLeavesAtOnceStillReports) {
  // The subtle style removes the dialog inside dismiss, before "cancel" reports.
  TestUpdateDialog* d = shown(message(1), DialogOptions{true, true, 2, zorva::DialogBase::kSubtle});
  ASSERT_NE(d, nullptr);
  // Fetched while the dialog is certain to exist; after the tap neither d nor this pointer may be
  // used.
  zorva::FlatButton* cancel = d->buttons[1];
  // With the test's reference gone, leaving the scene can destroy the dialog in the middle of its
  // own button handler, and the code must still be reported.
  made.clear();  // only the scene holds the dialog now
  h().tapNode(cancel);
  EXPECT_EQ(codes, std::vector<int>{2});
  EXPECT_EQ(scene->getChildrenCount(), 0);
}

TEST_F(UpdateCheckTest, OpenUrlOpensOnlyWebAddresses) {
  struct Case {
    const char* what;
    json url;
    bool opens;
  };
  // The scheme decides, whatever its case: http and https open, other schemes and bare addresses
  // do not. The address with a space in its host is refused although it begins with https, and so
  // is a url that is missing or not text.
  const std::vector<Case> cases = {
      {"https", "https://example.com/news?id=3", true},
      {"http in capitals", "HTTP://example.com/", true},
      {"a file", "file:///data/data/app/secret?token=abc", false},
      {"an intent", "intent://scan/#Intent;scheme=zxing;end", false},
      {"script", "javascript:alert(1)", false},
      {"no scheme", "example.com/page", false},
      {"unreadable", "https://exa mple.com/?q=private", false},
      {"not text", 42, false},
      {"absent", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateChecker::reset();
    made.clear();
    codes.clear();
    opened.clear();
    engine::logcap::clear();
    json link = button("Read", "openUrl");
    // A null stands for a button that has no url key at all.
    if (!c.url.is_null()) link["url"] = c.url;
    json result = message();
    result["buttons"] = json::array({link});
    TestUpdateDialog* d = shown(result);
    ASSERT_NE(d, nullptr);

    h().tapNode(d->buttons[0]);
    // The dialog reports 1 and closes whether or not the link was opened, so a bad address cannot
    // trap the player.
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_TRUE(d->isDismissing());
    if (c.opens) {
      EXPECT_EQ(opened, std::vector<std::string>{c.url.get<std::string>()});
    } else {
      EXPECT_TRUE(opened.empty());
      EXPECT_EQ(engine::logcap::count("not opening a link"), 1u);
      // The log says that a link was refused but leaves out its query, which may carry private
      // values.
      EXPECT_FALSE(engine::logcap::contains("token=abc"));
      EXPECT_FALSE(engine::logcap::contains("private"));
    }
    h().advance(1);
    EXPECT_FALSE(onScene(d));
  }
}

TEST_F(UpdateCheckTest, ADialogWithoutTitleLabelStillGetsItsButtons) {
  // The title label is missing, so the binding has to pass over it and still fill in the message
  // and the buttons.
  TestUpdateDialog* d = shown(message(2), DialogOptions{false, true, 2});
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->message->getString(), "Fresh tiles inside");
  EXPECT_EQ(d->buttons[0]->getText(), "Update");
  h().tapNode(d->buttons[1]);
  EXPECT_EQ(codes, std::vector<int>{2});
}

TEST_F(UpdateCheckTest, BindingFillsWhatTheDialogHasAndLaysOutAtScaleOne) {
  TestUpdateDialog* d = shown(message(4), DialogOptions{true, true, 1});
  ASSERT_NE(d, nullptr);
  // One binding, one layout. It ran at scale 1 although the pop style animates the dialog in.
  EXPECT_EQ(d->layouts, 1);
  EXPECT_FLOAT_EQ(d->scaleDuringLayout, 1);

  // A second binding: texts that are not text clear the labels; more buttons than the dialog has
  // are counted, an action nobody knows does nothing.
  d->board()->setScale(0.5f);
  // The title is a number, there is no message key, and the first button's title is a boolean;
  // bindMessage gets this directly, without the checker's verification.
  json odd = {{"title", 12},
              {"buttons", json::array({{{"title", false}, {"action", "later"}}, button("b", "cancel")})}};
  d->bindMessage(odd);
  EXPECT_EQ(d->layouts, 2);
  EXPECT_FLOAT_EQ(d->scaleDuringLayout, 1);
  // The scale is set to 1 for the layout only and then put back, so a binding during an animation
  // does not make the board jump.
  EXPECT_FLOAT_EQ(d->board()->getScale(), 0.5f);
  EXPECT_EQ(d->title->getString(), "");
  EXPECT_EQ(d->message->getString(), "");
  // Counts the message's buttons, although this dialog has only one to show.
  EXPECT_EQ(d->getButtonCount(), 2);
  EXPECT_EQ(d->buttons[0]->getText(), "");
  d->board()->setScale(1);
  h().tapNode(d->buttons[0]);
  h().advance(1);
  // An unknown action neither reports a code nor closes the dialog.
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(onScene(d));

  // Bound from something that is no message at all.
  d->bindMessage(json::array({1}));
  // The count starts over with each binding, so nothing is left of the two buttons before.
  EXPECT_EQ(d->getButtonCount(), 0);
}

class UpdateCheckWithoutSceneTest : public UpdateCheckTest {
 protected:
  // GoogleTest calls SetUp only after construction, so the flag is in time to keep the scene from
  // being made.
  UpdateCheckWithoutSceneTest() { runSceneAtStart = false; }
};

TEST_F(UpdateCheckWithoutSceneTest, WithoutASceneTheDialogWaitsForTheNextAsk) {
  startAndAnswer();
  ASSERT_EQ(h().runningScene(), nullptr);
  // True means that an answer is there to show, not that a dialog was placed; with no scene to
  // hold it, the factory is not even called.
  EXPECT_TRUE(UpdateChecker::showUpdateIfAny(factory()));
  EXPECT_TRUE(made.empty());
  ASSERT_NE(UpdateChecker::current(), nullptr) << "the check waits";
  EXPECT_TRUE(UpdateChecker::current()->hasAnswer());

  scene = engine::Scene::create();
  h().runScene(scene);
  // The waiting check still has its answer, so asking again places the dialog without a new
  // request.
  EXPECT_TRUE(UpdateChecker::showUpdateIfAny(factory()));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(onScene(made[0].get()));
  EXPECT_EQ(UpdateChecker::current(), nullptr);
}

TEST_F(UpdateCheckTest, DuringATransitionTheDialogGoesOnTheIncomingScene) {
  startAndAnswer();
  auto* next = engine::Scene::create();
  auto* transition = engine::SceneTransition::create(1.0f, next);
  ASSERT_NE(transition, nullptr);
  engine::Director::getInstance()->replaceScene(transition);
  h().step();
  // While it runs, the transition itself is the running scene.
  ASSERT_EQ(h().runningScene(), transition);

  EXPECT_TRUE(UpdateChecker::showUpdateIfAny(factory()));
  ASSERT_EQ(made.size(), 1u);
  // Placed on the incoming scene, since a dialog on the transition would vanish together with it.
  EXPECT_EQ(made[0]->getParent(), next);
  EXPECT_EQ(made[0]->getLocalZOrder(), 500);
}

}  // namespace
