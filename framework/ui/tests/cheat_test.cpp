// The hidden touch features: the easter egg's run of taps, the cheat tool's tap burst and its
// password dialog, and the check-mark swipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/sprite_frame_cache.h"
#include "engine/scene/scene.h"
#include "engine/test/fixtures.h"
#include "engine/text/label.h"
#include "framework/ui/cheat/cheat_tool.h"
#include "framework/ui/cheat/easter_egg.h"
#include "framework/services/config/deployment.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/widgets/text_field.h"
#include "framework/services/tests/harness_support.h"
#include "framework/services/tests/test_support.h"

namespace fx = engine::test::fixtures;
using engine::Vec2;

namespace {

// Runs a scene with just the pictures the dialogs and the toast need, and offers helpers that tap
// and that find nodes by type or text.
class CheatTest : public svc_test::HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    fx::virtualSheet("cheat_dialogs", {{"dialog/bg.png", {80, 80}}});
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("cheat_dialogs.plist"));
    // The toast draws on this picture, and the password test expects a toast to appear.
    fx::virtualFile("toast_bg.png", fx::png(32, 36));
    scene = engine::Scene::create();
    h().runScene(scene);
  }

  // A 200 x 40 node centred at (375, 900).
  engine::Node* title() {
    // Covers x 275 to 475 and y 880 to 920. Each call adds another node at the same place.
    auto* node = engine::Node::create();
    node->setContentSize({200, 40});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(375, 900);
    scene->addChild(node);
    return node;
  }
  // Taps one frame apart.
  void taps(Vec2 p, int n) {
    for (int i = 0; i < n; ++i) {
      h().tap(p);
      h().step();
    }
  }
  template <class T>
  std::vector<engine::Node*> all() {
    // Matches by dynamic_cast, so nodes of a derived class are counted too.
    return h().findAll([](engine::Node* n) { return dynamic_cast<T*>(n) != nullptr; });
  }
  // Returns the first button with exactly this text, or null when there is none.
  zorva::FlatButton* button(const std::string& text) {
    auto found = h().findAll([&](engine::Node* n) {
      auto* b = dynamic_cast<zorva::FlatButton*>(n);
      return b && b->getText() == text;
    });
    return found.empty() ? nullptr : static_cast<zorva::FlatButton*>(found.front());
  }
  engine::Label* label(const std::string& text) {
    auto found = h().findAll([&](engine::Node* n) {
      auto* l = dynamic_cast<engine::Label*>(n);
      return l && l->getString() == text;
    });
    return found.empty() ? nullptr : static_cast<engine::Label*>(found.front());
  }
  // Reads the stored setting itself, so the result doesn't depend on CheatTool::isEnabled.
  bool cheating() { return h().settings().getBool("cheating", false); }

  engine::Scene* scene = nullptr;
  svc_test::EventRecorder recorder;
};

TEST_F(CheatTest, TenTapsOnTheTitleShowTheEasterEggOnceAndATapOutsideStartsAgain) {
  engine::Node* node = title();
  zorva::EasterEggTrigger::startTrigger(node, 10);
  zorva::EasterEggDetector* detector = zorva::EasterEggDetector::current();
  ASSERT_NE(detector, nullptr);
  // Raised to 100 x 80 where the node is smaller.
  EXPECT_EQ(detector->getHitRect(), engine::Rect(275, 860, 200, 80));
  // A second start with another node and a limit of 3 changes nothing: the detector and its
  // threshold of 10 both stay.
  zorva::EasterEggTrigger::startTrigger(title(), 3);
  EXPECT_EQ(zorva::EasterEggDetector::current(), detector) << "one detector at a time";
  EXPECT_EQ(zorva::EasterEggDetector::threshold, 10);

  // y 935 lies above the node's own top edge at 920 but inside the raised area, which ends at 940.
  // These taps therefore count only if the larger area is used.
  const Vec2 inside(460, 935), outside(375, 700);
  taps(inside, 9);
  EXPECT_EQ(detector->getCount(), 9);
  taps(outside, 1);
  EXPECT_EQ(detector->getCount(), 0);
  h().advance(10);  // no time limit between taps
  // Nine taps were lost to the one outside, so nine more still open nothing and the tenth does.
  taps(inside, 9);
  EXPECT_TRUE(all<zorva::EasterEggDialog>().empty());
  taps(inside, 1);
  ASSERT_EQ(all<zorva::EasterEggDialog>().size(), 1u);
  EXPECT_EQ(all<zorva::EasterEggDialog>().front()->getLocalZOrder(), 500);
  EXPECT_EQ(recorder.named("Easter_egg_shown").size(), 1u);
  EXPECT_EQ(detector->getCount(), 0);
  EXPECT_TRUE(engine::logcap::contains("Easter Egg: Current count is 10"));

  // The dialog shows the brand word and the motto, and BACK closes it.
  h().advance(0.5f);
  EXPECT_NE(label(zorva::kEasterEggLogo), nullptr);
  const std::string poem = zorva::kEasterEggPoem;
  EXPECT_EQ(poem.size(), 86u);
  // Must stop the test on failure, because the next line steps back from the position of the line
  // break.
  ASSERT_EQ(std::count(poem.begin(), poem.end(), '\n'), 1);
  EXPECT_EQ(poem[poem.find('\n') - 1], '.') << "two sentences, one on each line";
  h().tapNode(label("BACK"));
  h().advance(0.5f);
  EXPECT_TRUE(all<zorva::EasterEggDialog>().empty());

  // Ten more taps are needed again.
  taps(inside, 9);
  EXPECT_TRUE(all<zorva::EasterEggDialog>().empty());
  taps(inside, 1);
  EXPECT_EQ(all<zorva::EasterEggDialog>().size(), 1u);

  // Leaving the scene frees the detector; the trigger can be armed again.
  node->removeFromParent();
  EXPECT_EQ(zorva::EasterEggDetector::current(), nullptr);
  zorva::EasterEggTrigger::startTrigger(title(), 3);
  EXPECT_NE(zorva::EasterEggDetector::current(), nullptr);
}

TEST_F(CheatTest, AQuickBurstOfElevenTapsOpensOnePasswordDialog) {
  engine::Node* node = title();
  zorva::CheatTool::detectEnableGuesture(node);
  zorva::EnableGuestureDetector* detector = zorva::EnableGuestureDetector::current();
  ASSERT_NE(detector, nullptr);
  const Vec2 inside(375, 900);

  // A pause of more than 0.3 s, or a tap beside the node, starts a new burst.
  taps(inside, 6);
  h().advance(0.31f);
  taps(inside, 1);
  EXPECT_EQ(detector->getCount(), 0);
  // These five do count, since the tap before them already opened the burst. The tap beside the
  // node then throws them away.
  taps(inside, 5);
  taps({375, 200}, 1);
  EXPECT_EQ(detector->getCount(), 0);

  // The first tap of a burst never counts: ten taps are not enough, the eleventh opens it.
  h().advance(0.5f);
  taps(inside, 10);
  EXPECT_EQ(detector->getCount(), 9);
  EXPECT_TRUE(all<zorva::CheatPasswordDialog>().empty());
  taps(inside, 1);
  ASSERT_EQ(all<zorva::CheatPasswordDialog>().size(), 1u);
  EXPECT_EQ(all<zorva::CheatPasswordDialog>().front()->getLocalZOrder(), 500);
  EXPECT_EQ(detector->getCount(), 0);
  // Further quick taps open no second dialog.
  taps(inside, 3);
  EXPECT_EQ(all<zorva::CheatPasswordDialog>().size(), 1u);

  node->removeFromParent();
  EXPECT_EQ(zorva::EnableGuestureDetector::current(), nullptr);
  // Set directly, without the dialog, to show that arming looks at the setting.
  h().settings().setBool("cheating", true);
  EXPECT_TRUE(zorva::CheatTool::isEnabled());
  zorva::CheatTool::detectEnableGuesture(title());
  EXPECT_EQ(zorva::EnableGuestureDetector::current(), nullptr) << "not armed once cheating is on";
}

TEST_F(CheatTest, OnlyTheExactPasswordSwitchesCheatingOn) {
  ASSERT_TRUE(zorva::loadDeployment());
  auto* dialog = zorva::show<zorva::CheatPasswordDialog>(0.f);
  ASSERT_NE(dialog, nullptr);
  h().advance(0.5f);
  zorva::TextField* field = dialog->getField();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->getContentSize(), engine::Size(600, 60));
  EXPECT_EQ(field->getEditBox()->getInputFlag(), engine::ui::InputFlag::Password);
  zorva::FlatButton* save = button("SAVE");
  ASSERT_NE(save, nullptr);
  ASSERT_NE(button("CANCEL"), nullptr);
  // On the 662 x 350 board: the label 32 from the left and 60 from the top, the field just
  // below it, the buttons 65 from the sides and 64 from the bottom.
  engine::Label* caption = label("Password:");
  ASSERT_NE(caption, nullptr);
  // The edges below are measured from the board's lower left corner: the label's top is 350 - 60 =
  // 290, and SAVE starts at 662 - 65 - 200 = 397.
  EXPECT_EQ(caption->getParent()->getContentSize(), engine::Size(662, 350));
  EXPECT_FLOAT_EQ(caption->getBoundingBox().minX(), 32);
  EXPECT_FLOAT_EQ(caption->getBoundingBox().maxY(), 290);
  EXPECT_FLOAT_EQ(field->getBoundingBox().minX(), 32);
  EXPECT_FLOAT_EQ(field->getBoundingBox().maxY(), caption->getBoundingBox().minY());
  EXPECT_EQ(button("CANCEL")->getBoundingBox(), engine::Rect(65, 64, 200, 88));
  EXPECT_EQ(save->getBoundingBox(), engine::Rect(397, 64, 200, 88));

  // Near misses: last character missing, one too many, upper case, a different last character, and
  // nothing at all. The same dialog must stay open through them all, with no toast.
  for (const char* wrong : {"gremtiv", "gremtiv!!", "GREMTIV!", "gremtiv?", ""}) {
    ASSERT_TRUE(h().type(field->getEditBox(), wrong));
    h().tapNode(save);
    h().advance(0.6f);
    EXPECT_FALSE(cheating()) << wrong;
    EXPECT_FALSE(dialog->isDismissing()) << wrong;
    EXPECT_TRUE(all<zorva::Toast>().empty()) << wrong;
  }

  ASSERT_TRUE(h().type(field->getEditBox(), "gremtiv!"));
  h().tapNode(save);
  // Checked straight after the tap, with no frame in between: the setting doesn't wait for the
  // dialog to finish closing.
  EXPECT_TRUE(cheating());
  EXPECT_TRUE(dialog->isDismissing());
  ASSERT_EQ(all<zorva::Toast>().size(), 1u);
  EXPECT_NE(label("Restart to enjoy!"), nullptr);
  // Ends the run without an orderly close, so the setting survives only if it had already been
  // stored.
  h().kill();
  EXPECT_TRUE(zorva::CheatTool::isEnabled()) << "written at once";
  // Searches for the word without its last character, so a logged near miss would be found as well
  // as the right entry.
  for (const auto& line : engine::logcap::lines()) EXPECT_EQ(line.text.find("gremtiv"), std::string::npos) << line.text;
}

TEST_F(CheatTest, CancelClosesThePasswordDialog) {
  auto* dialog = zorva::show<zorva::CheatPasswordDialog>(0.f);
  ASSERT_NE(dialog, nullptr);
  h().advance(0.5f);
  h().tapNode(button("CANCEL"));
  EXPECT_TRUE(dialog->isDismissing());
  h().advance(0.5f);
  EXPECT_TRUE(all<zorva::CheatPasswordDialog>().empty());
  EXPECT_FALSE(cheating());
}

// One row of the swipe table. The path needs at least one point, because the loop reads its first
// and last.
struct Swipe {
  const char* name;
  std::vector<Vec2> path;  // down at the first point, moves through the rest, up at the last
  bool runs;
};

TEST_F(CheatTest, ACheckMarkSwipeRunsTheCallbackAndAnyLeftwardMoveBreaksIt) {
  int runs = 0, other = 0;
  // Two callbacks are offered. Each call reports its event, but only the first callback is kept,
  // as the check on the second counter shows at the end.
  zorva::CheatTool::startMonitor([&] { ++runs; });
  zorva::CheatTool::startMonitor([&] { ++other; });
  EXPECT_EQ(recorder.named("Cheat_enabled").size(), 2u);

  // A node that claims every touch still hears them: the detector, asked first, takes nothing away.
  int heard = 0;
  engine::Node* node = title();
  auto* listener = engine::TouchListener::create();
  listener->setSwallowTouches(true);
  // The count is raised before the comparison, so the result is true each time and the listener
  // claims every touch.
  listener->onTouchBegan = [&](engine::Touch*, engine::Event*) { return ++heard > 0; };
  node->getEventDispatcher()->addListener(listener, node);

  // y grows upwards, so a check mark goes right and down, then right and up. The good one falls
  // 70, from 600 to 530, and rises 70 to 600. The shallow one falls only 40 and the short one
  // rises only 45 from its lowest point. The others turn the wrong way at a single point.
  const std::vector<Swipe> swipes = {
      {"check mark", {{100, 600}, {130, 570}, {160, 530}, {170, 535}, {200, 570}, {230, 600}}, true},
      {"left in the first leg", {{100, 600}, {130, 570}, {125, 540}, {160, 530}, {170, 535}, {230, 600}}, false},
      {"left in the second leg", {{100, 600}, {130, 570}, {160, 530}, {170, 535}, {165, 570}, {230, 600}}, false},
      {"down in the second leg", {{100, 600}, {130, 570}, {160, 530}, {170, 535}, {200, 520}, {230, 600}}, false},
      {"first leg too shallow", {{100, 600}, {130, 580}, {160, 560}, {170, 565}, {200, 600}, {230, 640}}, false},
      {"second leg too short", {{100, 600}, {130, 570}, {160, 530}, {170, 535}, {200, 560}, {210, 575}}, false},
      {"starts upwards", {{100, 600}, {130, 610}, {160, 530}, {170, 535}, {200, 570}, {230, 600}}, false},
  };
  for (const Swipe& s : swipes) {
    // The counter runs on over all rows, so each is judged by its own increase.
    const int before = runs;
    h().touchDown(s.path.front());
    // The first point was the touch down. Each later one gets its own frame, and the touch is
    // lifted where the last move ended.
    for (size_t i = 1; i < s.path.size(); ++i) {
      h().step();
      h().touchMove(s.path[i]);
    }
    h().touchUp(s.path.back());
    h().step();
    EXPECT_EQ(runs - before, s.runs ? 1 : 0) << s.name;
  }
  EXPECT_EQ(other, 0) << "the first callback stays";

  // Touch began is heard once a swipe, so seven rows must give seven, including the one that ran
  // the callback.
  EXPECT_EQ(heard, static_cast<int>(swipes.size())) << "every swipe reached the node too";
}

}  // namespace
