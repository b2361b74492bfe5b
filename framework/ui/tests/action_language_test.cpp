// The action language: action state after given times, easing and repetition, named callbacks,
// action sets over layout ids, initial state, and elements that cannot be built.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/actions/action_ease.h"
#include "engine/render/clipping_node.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/test/fixtures_anim.h"
#include "framework/ui/widgets/spine_animation.h"
#include "framework/ui/action/action_language.h"
#include "framework/ui/layout/placement.h"
#include "ui_test_support.h"

namespace {

using ui_test::json;

struct TimedCase {
  const char* name;
  const char* action;  // one action element
  float seconds;       // stepped in frames of 0.125 s
  std::function<void(engine::Node*)> check;
};

void PrintTo(const TimedCase& c, std::ostream* os) { *os << c.name; }

class ActionStateTest : public ui_test::UiTest, public ::testing::WithParamInterface<TimedCase> {};

TEST_P(ActionStateTest, StateAfterTheGivenTime) {
  const TimedCase& c = GetParam();
  engine::Node* node = build("<Container id=\"n\"/>");
  const engine::RefPtr<engine::Node> keep(node);  // RemoveSelf takes it out of the scene
  node->setPosition(10, 20);
  node->setOpacity(255);
  zorva::runActionWithJson(node, zorva::xmlTextToJson(std::string("<Action>") + c.action + "</Action>", json()),
                           zorva::ActionCallbacks{});
  h().step(static_cast<int>(c.seconds / 0.125f + 0.5f), 0.125f);
  c.check(node);
}

void near(engine::Vec2 a, engine::Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
}

// A visible size of 750 x 1334; the node starts at (10, 20) with full opacity.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActionStateTest,
    ::testing::Values(
        TimedCase{"MoveTo halfway", "<MoveTo duration=\"1\" pos=\"50%,25%\"/>", 0.5f,
                  [](engine::Node* n) { near(n->getPosition(), {192.5f, 176.75f}); }},
        TimedCase{"MoveTo percentages", "<MoveTo duration=\"1\" pos=\"50%,25%\"/>", 1,
                  [](engine::Node* n) { near(n->getPosition(), {375, 333.5f}); }},
        TimedCase{"MoveTo one number", "<MoveTo duration=\"0.5\" pos=\"100\"/>", 0.5f,
                  [](engine::Node* n) { near(n->getPosition(), {100, 0}); }},
        TimedCase{"MoveBy", "<MoveBy duration=\"0.5\" offset=\"5,-5\" offsetX=\"99,99\"/>", 1,
                  [](engine::Node* n) { near(n->getPosition(), {15, 15}); }},
        TimedCase{"Place after Delay", "<Sequence><Delay duration=\"0.5\"/><Place pos=\"1,2\"/></Sequence>", 0.375f,
                  [](engine::Node* n) { near(n->getPosition(), {10, 20}); }},
        TimedCase{"Place at once", "<Place pos=\"1,2\"/>", 0.125f,
                  [](engine::Node* n) { near(n->getPosition(), {1, 2}); }},
        TimedCase{"FadeTo halfway", "<FadeTo duration=\"1\" opacity=\"101\"/>", 0.5f,
                  [](engine::Node* n) { EXPECT_EQ(n->getOpacity(), 178); }},
        TimedCase{"FadeOut then FadeIn", "<Sequence><FadeOut duration=\"0.25\"/><FadeIn duration=\"0.5\"/></Sequence>",
                  0.5f, [](engine::Node* n) { EXPECT_EQ(n->getOpacity(), 128); }},
        TimedCase{"Scale by value", "<Scale duration=\"0.5\" value=\"3\"/>", 0.5f,
                  [](engine::Node* n) { EXPECT_EQ(n->getScaleX(), 3); EXPECT_EQ(n->getScaleY(), 3); }},
        TimedCase{"Scale x only", "<Scale duration=\"0.5\" x=\"2\"/>", 0.5f,
                  [](engine::Node* n) { EXPECT_EQ(n->getScaleX(), 2); EXPECT_EQ(n->getScaleY(), 1); }},
        TimedCase{"Scale without values", "<Scale duration=\"0.5\"/>", 0.125f,
                  [](engine::Node* n) { EXPECT_EQ(n->runningActionCount(), 0u); }},
        TimedCase{"eased rotation", "<RotateBy duration=\"1\" angle=\"90\" ease=\"easeIn\" rate=\"2\"/>", 0.5f,
                  [](engine::Node* n) { EXPECT_NEAR(n->getRotation(), 22.5f, 1e-3); }},
        TimedCase{"unknown ease runs linear", "<RotateBy duration=\"1\" angle=\"90\" ease=\"easeSideways\"/>", 0.5f,
                  [](engine::Node* n) { EXPECT_NEAR(n->getRotation(), 45, 1e-3); }},
        TimedCase{"ease power below 0 runs linear", "<RotateBy duration=\"1\" angle=\"90\" ease=\"easeOut\" rate=\"-1\"/>",
                  0.5f, [](engine::Node* n) { EXPECT_NEAR(n->getRotation(), 45, 1e-3); }},
        TimedCase{"repeat 3", "<RotateBy duration=\"0.25\" angle=\"90\" repeat=\"3\"/>", 2,
                  [](engine::Node* n) { EXPECT_NEAR(n->getRotation(), 270, 1e-3); }},
        TimedCase{"repeat 1 runs once", "<RotateBy duration=\"0.25\" angle=\"90\" repeat=\"1\"/>", 2,
                  [](engine::Node* n) { EXPECT_NEAR(n->getRotation(), 90, 1e-3); }},
        TimedCase{"repeat -2 runs once", "<RotateBy duration=\"0.25\" angle=\"90\" repeat=\"-2\"/>", 2,
                  [](engine::Node* n) { EXPECT_NEAR(n->getRotation(), 90, 1e-3); }},
        TimedCase{"repeat -1 never ends", "<RotateBy duration=\"0.25\" angle=\"90\" repeat=\"-1\"/>", 10,
                  [](engine::Node* n) {
                    EXPECT_NEAR(n->getRotation(), 3600, 1e-2);
                    EXPECT_EQ(n->runningActionCount(), 1u);
                  }},
        TimedCase{"repeated group", "<Sequence repeat=\"2\"><MoveBy duration=\"0.25\" offset=\"1,0\"/></Sequence>", 1,
                  [](engine::Node* n) { near(n->getPosition(), {12, 20}); }},
        // Runs of no duration come one a frame (four frames here), never all in one.
        TimedCase{"zero-length repeat", "<MoveBy duration=\"0\" offset=\"1,0\" repeat=\"2147483647\"/>", 0.5f,
                  [](engine::Node* n) {
                    near(n->getPosition(), {14, 20});
                    EXPECT_EQ(n->runningActionCount(), 1u);
                  }},
        TimedCase{"nested zero-length repeats",
                  "<Sequence repeat=\"2147483647\"><MoveBy duration=\"0\" offset=\"1,0\" repeat=\"2147483647\"/>"
                  "</Sequence>",
                  0.5f, [](engine::Node* n) { near(n->getPosition(), {14, 20}); }},
        TimedCase{"repeat beyond the cap", "<RotateBy duration=\"0.001\" angle=\"1\" repeat=\"2147483647\"/>", 12,
                  [](engine::Node* n) {
                    EXPECT_NEAR(n->getRotation(), zorva::kMaxRepeatCount, 1e-2);
                    EXPECT_EQ(n->runningActionCount(), 0u) << "the count is cut, not the runs";
                    EXPECT_TRUE(engine::logcap::contains("is more than 10000"));
                  }},
        TimedCase{"TintTo", "<TintTo duration=\"0.5\" color=\"#ff0000\"/>", 0.5f,
                  [](engine::Node* n) { EXPECT_EQ(n->getColor(), engine::Color3B(255, 0, 0)); }},
        TimedCase{"ResizeTo", "<ResizeTo duration=\"0.5\" size=\"20,10\"/>", 0.5f,
                  [](engine::Node* n) { EXPECT_EQ(n->getContentSize(), engine::Size(20, 10)); }},
        TimedCase{"BezierTo", "<BezierTo duration=\"0.5\" c1=\"0,100\" c2=\"100,100\" end=\"100,0\"/>", 0.5f,
                  [](engine::Node* n) { near(n->getPosition(), {100, 0}); }},
        TimedCase{"Spawn", "<Spawn><FadeOut duration=\"0.25\"/><RotateBy duration=\"0.5\" angle=\"10\"/></Spawn>", 0.5f,
                  [](engine::Node* n) {
                    EXPECT_EQ(n->getOpacity(), 0);
                    EXPECT_NEAR(n->getRotation(), 10, 1e-3);
                  }},
        TimedCase{"Hide", "<Hide/>", 0.125f, [](engine::Node* n) { EXPECT_FALSE(n->isVisible()); }},
        TimedCase{"RemoveSelf", "<RemoveSelf/>", 0.125f, [](engine::Node* n) { EXPECT_EQ(n->getParent(), nullptr); }},
        TimedCase{"unknown types inside a sequence are left out",
                  "<Sequence><Teleport pos=\"9,9\"/><MoveBy duration=\"0.25\" offset=\"1,1\"/><Animate src=\"f%d\"/>"
                  "<SpineAction name=\"idle\"/></Sequence>",
                  0.25f,
                  [](engine::Node* n) {
                    near(n->getPosition(), {11, 21});
                    EXPECT_TRUE(engine::logcap::contains("unknown action \"Teleport\""));
                  }}));

class ActionLanguageTest : public ui_test::UiTest {};

TEST_F(ActionLanguageTest, TallScreensMoveByOffsetX) {
  start({750, 1624});
  engine::Node* node = build("<Container/>");
  zorva::runAction(node, zorva::xmlTextToJson("<MoveBy duration=\"0\" offset=\"5,5\" offsetX=\"7,-7\"/>", json()),
                   zorva::ActionCallbacks{});
  h().step();
  EXPECT_EQ(node->getPosition(), engine::Vec2(7, -7));
}

TEST_F(ActionLanguageTest, NamedCallbacksRunInOrderAndAMissingOneIsLeftOut) {
  std::vector<std::string> calls;
  engine::Node* node = build("<Container/>");
  {
    const zorva::ActionCallbacks callbacks = {{"a", [&] { calls.push_back("a"); }},
                                              {"b", [&] { calls.push_back("b"); }}};
    zorva::runActionWithJson(
        node,
        zorva::xmlTextToJson("<Action><Sequence><CallFunc func=\"a\"/><Delay duration=\"0.5\"/><CallFunc func=\"gone\"/>"
                             "<CallFunc func=\"b\"/><MoveBy duration=\"0.5\" offset=\"10,0\"/><CallFunc func=\"a\"/>"
                             "</Sequence></Action>",
                             json()),
        callbacks);
  }  // the actions keep their own copies
  h().step(1, 0.25f);
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
  h().step(1, 0.25f);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  h().step(2, 0.25f);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_EQ(node->getPosition(), engine::Vec2(10, 0));
  EXPECT_TRUE(logged("no callback named \"gone\""));
}

TEST_F(ActionLanguageTest, ActionSetTracksFindTheirNodesById) {
  engine::Node* root = build(
      "<Container id=\"root\"><Container id=\"logo\"/><Container id=\"later\"/></Container>");
  zorva::runActionWithJson(root,
                           zorva::xmlTextToJson(
                               "<ActionSet opacity=\"10\">"
                               "  <Track nodeId=\"missing\"><MoveTo duration=\"0\" pos=\"1,1\"/></Track>"
                               "  <Track nodeId=\"logo\" pos=\"0,60\" opacity=\"0\"><Spawn><FadeIn duration=\"0.5\"/>"
                               "    <MoveBy duration=\"0.5\" offset=\"0,-60\"/></Spawn></Track>"
                               "  <Track rotate=\"5\"><RotateBy duration=\"0.5\" angle=\"10\"/></Track>"
                               "  <Track nodeId=\"later\" scale=\"2\"/>"
                               "  <Track nodeId=\"later\"><MoveTo duration=\"0\" pos=\"9,9\"/></Track>"
                               "</ActionSet>",
                               json()),
                           zorva::ActionCallbacks{});
  engine::Node* logo = zorva::findChildById(root, "logo");
  engine::Node* later = zorva::findChildById(root, "later");
  EXPECT_EQ(root->getOpacity(), 10);
  EXPECT_EQ(logo->getOpacity(), 0);
  EXPECT_EQ(later->getScale(), 2);  // its track's state applied before the walk ended
  h().step(4, 0.125f);
  EXPECT_EQ(logo->getOpacity(), 255);
  EXPECT_EQ(logo->getPosition(), engine::Vec2(0, 0));
  EXPECT_NEAR(root->getRotation(), 15, 1e-3);
  // A track without an action ends the walk: the last track never runs.
  EXPECT_EQ(later->getPosition(), engine::Vec2(0, 0));
}

TEST_F(ActionLanguageTest, InitialStateKeys) {
  engine::Node* root = build("<Container cascadeOpacity=\"false\"><Container cascadeOpacity=\"false\"/></Container>");
  root->runAction(engine::DelayTime::create(5));
  zorva::initNodeState(root, {{"size", "20,10"}, {"scale", "2"}, {"scaleX", "3"}, {"pos", "1,2"},
                              {"anchor", "0.5,0"}, {"move", "10,10"}, {"rotate", "30"}, {"opacity", "300.7"},
                              {"cascadeOpacity", "true"}, {"visible", "yes"}, {"stopAll", "true"}});
  EXPECT_EQ(root->getContentSize(), engine::Size(20, 10));
  EXPECT_EQ(root->getScaleX(), 3);
  EXPECT_EQ(root->getScaleY(), 2);
  EXPECT_EQ(root->getPosition(), engine::Vec2(11, 12));
  EXPECT_EQ(root->getAnchorPoint(), engine::Vec2(0.5f, 0));
  EXPECT_EQ(root->getRotation(), 30);
  EXPECT_EQ(root->getOpacity(), 44);
  EXPECT_TRUE(root->getChildren()[0]->isCascadeOpacityEnabled());
  EXPECT_FALSE(root->isVisible());
  EXPECT_EQ(root->runningActionCount(), 0u);

  zorva::initNodeState(root, {{"visible", "True"}, {"cascadeOpacity", "false"}, {"stopAll", "no"}});
  EXPECT_TRUE(root->isVisible());
  EXPECT_TRUE(root->isCascadeOpacityEnabled());
}

TEST_F(ActionLanguageTest, ValuesThatAreNotTextsLeaveTheirElementOut) {
  EXPECT_EQ(zorva::makeAction({{"type", "MoveTo"}, {"duration", 0.5}, {"pos", "1,1"}}, {}), nullptr);
  EXPECT_NE(zorva::makeAction({{"type", "MoveTo"}, {"duration", "0.5"}, {"pos", "1,1"}, {"note", 3}}, {}), nullptr);
  EXPECT_EQ(zorva::makeAction({{"type", "Sequence"}}, {}), nullptr);
  EXPECT_EQ(zorva::makeAction({{"type", "Sequence"}, {"children", "x"}}, {}), nullptr);
  EXPECT_EQ(zorva::makeAction({{"type", 5}}, {}), nullptr);

  file("anim/typed.xml",
       "<Action><Sequence><FadeOut duration=\"$d\"/><MoveTo duration=\"0\" pos=\"${x},5\"/></Sequence></Action>");
  engine::Node* node = build("<Container/>");
  zorva::runActionWithXml(node, "anim/typed", {{"d", 0.5}, {"x", "4"}}, zorva::ActionCallbacks{});
  h().step();
  EXPECT_EQ(node->getPosition(), engine::Vec2(4, 5));
  EXPECT_EQ(node->getOpacity(), 255);
  EXPECT_TRUE(logged("\"duration\" of \"FadeOut\" is not a text"));
}

TEST_F(ActionLanguageTest, EveryEaseNameMakesItsEase) {
  const char* names[] = {"easeIn", "easeOut", "easeInOut", "easeInSine", "easeOutSine", "easeInOutSine",
                         "easeInQuad", "easeOutQuad", "easeInOutQuad", "easeInCubic", "easeOutCubic",
                         "easeInOutCubic", "easeInQuart", "easeOutQuart", "easeInOutQuart", "easeInQuint",
                         "easeOutQuint", "easeInOutQuint", "easeInExpo", "easeOutExpo", "easeInOutExpo",
                         "easeInCirc", "easeOutCirc", "easeInOutCirc", "easeInBack", "easeOutBack",
                         "easeInOutBack", "easeInElastic", "easeOutElastic", "easeInOutElastic", "easeInBounce",
                         "easeOutBounce", "easeInOutBounce"};
  for (const char* name : names) {
    engine::ActionInterval* inner = engine::DelayTime::create(1);
    engine::ActionInterval* eased = zorva::makeActionEase({{"ease", name}}, inner);
    auto* ease = dynamic_cast<engine::ActionEase*>(eased);
    ASSERT_NE(ease, nullptr) << name;
    EXPECT_EQ(ease->getInnerAction(), inner) << name;
  }
  EXPECT_FLOAT_EQ(dynamic_cast<engine::EaseIn*>(zorva::makeActionEase({{"ease", "easeIn"}}, engine::DelayTime::create(1)))
                      ->getRate(),
                  0.3f);
  EXPECT_FLOAT_EQ(dynamic_cast<engine::EaseElasticOut*>(zorva::makeActionEase(
                      {{"ease", "easeOutElastic"}, {"rate", "0.6"}}, engine::DelayTime::create(1)))
                      ->getRate(),
                  0.6f);
  engine::ActionInterval* plain = engine::DelayTime::create(1);
  EXPECT_EQ(zorva::makeActionEase({{"ease", "EaseIn"}}, plain), plain);
}

TEST_F(ActionLanguageTest, ClippingNodesAnimateTheirStencil) {
  picture("ui/mask.png", 20, 20);
  auto* clip = dynamic_cast<engine::ClippingNode*>(
      build("<Clip stencil=\"ui/mask.png\"><Action opacity=\"200\"><FadeOut duration=\"0\"/></Action></Clip>"));
  ASSERT_NE(clip, nullptr);
  h().step();
  EXPECT_EQ(clip->getStencil()->getOpacity(), 0);
  EXPECT_EQ(clip->getOpacity(), 200);  // the initial state is the clip's own
}

TEST_F(ActionLanguageTest, FilesThatAreMissingOrNotActionsRunNothing) {
  engine::Node* node = build("<Container/>");
  zorva::runActionWithXml(node, "anim/missing", zorva::ActionCallbacks{});
  zorva::runActionWithXml(nullptr, "anim/missing", json());
  EXPECT_EQ(node->runningActionCount(), 0u);

  file("anim/fade.xml", "<FadeOut duration=\"1\" ease=\"easeInSine\"/>");
  file("anim/set.xml", "<ActionSet><Track><FadeOut duration=\"1\"/></Track></ActionSet>");
  EXPECT_NE(dynamic_cast<engine::ActionEase*>(zorva::createActionWithXml("anim/fade", {})), nullptr);
  EXPECT_EQ(zorva::createActionWithXml("anim/set", {}), nullptr);
  EXPECT_EQ(zorva::createActionWithXml("anim/missing", {}), nullptr);
  zorva::runActionWithXml(node, "anim/fade", zorva::ActionCallbacks{});  // not a runnable description
  EXPECT_EQ(node->runningActionCount(), 0u);
}

class FrameActionTest : public ui_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    engine::test::fixtures::virtualSheet("sheets/coin",
                                         {{"coin_1.png", {10, 10}}, {"coin_2.png", {20, 20}}, {"coin_3.png", {30, 30}}});
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/coin.plist"));
  }

  static engine::SpriteFrame* frame(const char* name) {
    return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  }

  engine::Sprite* animate(const std::string& keys) {
    auto* sprite = dynamic_cast<engine::Sprite*>(build("<Sprite src=\"coin_1.png\"/>"));
    EXPECT_NE(sprite, nullptr);
    zorva::runActionWithJson(
        sprite,
        zorva::xmlTextToJson("<Action><Animate src=\"coin_%d.png\" start=\"1\" end=\"3\" " + keys + "/></Action>",
                             json()),
        zorva::ActionCallbacks{});
    return sprite;
  }
};

TEST_F(FrameActionTest, AnimateShowsEachFrameForItsDelay) {
  engine::Sprite* sprite = animate("delay=\"0.25\"");
  h().step(1, 0.125f);
  EXPECT_EQ(sprite->getSpriteFrame(), frame("coin_1.png"));
  h().step(2, 0.125f);
  EXPECT_EQ(sprite->getSpriteFrame(), frame("coin_2.png"));
  h().step(2, 0.125f);
  EXPECT_EQ(sprite->getSpriteFrame(), frame("coin_3.png"));
  h().step(2, 0.125f);
  EXPECT_EQ(sprite->getSpriteFrame(), frame("coin_3.png"));
  EXPECT_EQ(sprite->runningActionCount(), 0u) << "three frames of 0.25 s are over";
}

TEST_F(FrameActionTest, AnimateLoopsAndAZeroDelayEndsOnTheLastFrame) {
  engine::Sprite* looping = animate("delay=\"0.25\" loops=\"2\"");
  h().step(8, 0.125f);  // one second: the second round's second frame
  EXPECT_EQ(looping->getSpriteFrame(), frame("coin_2.png"));
  EXPECT_EQ(looping->runningActionCount(), 1u);

  engine::Sprite* instant = animate("");
  h().step(1, 0.125f);
  EXPECT_EQ(instant->getSpriteFrame(), frame("coin_3.png"));
  EXPECT_EQ(instant->runningActionCount(), 0u);
}

TEST_F(ActionLanguageTest, SpineActionStartsTheAnimationOnItsTarget) {
  engine::test::fixtures::virtualSkeleton("spine/box",
                                          engine::test::fixtures::skeleton({{"idle", 0.5f}, {"open", 1.0f}}));
  auto* spine = dynamic_cast<zorva::SpineAnimation*>(build("<Spine src=\"spine/box\"/>"));
  ASSERT_NE(spine, nullptr);
  zorva::runActionWithJson(spine,
                           zorva::xmlTextToJson("<Action><Sequence><Delay duration=\"0.25\"/>"
                                                "<SpineAction track=\"1\" name=\"open\" loop=\"true\"/>"
                                                "<SpineAction track=\"2\" name=\"idle\"/></Sequence></Action>",
                                                json()),
                           zorva::ActionCallbacks{});
  h().step(1, 0.125f);
  EXPECT_EQ(spine->getSkeleton()->getCurrent(1), nullptr);
  h().step(2, 0.125f);
  ASSERT_NE(spine->getSkeleton()->getCurrent(1), nullptr);
  EXPECT_EQ(spine->getSkeleton()->getCurrent(1)->getAnimationName(), "open");
  EXPECT_TRUE(spine->getSkeleton()->getCurrent(1)->getLoop());
  ASSERT_NE(spine->getSkeleton()->getCurrent(2), nullptr);
  EXPECT_EQ(spine->getSkeleton()->getCurrent(2)->getAnimationName(), "idle");
  EXPECT_FALSE(spine->getSkeleton()->getCurrent(2)->getLoop()) << "loop defaults to false";

  // A copy plays the same; on a node without a skeleton it does nothing.
  const engine::RefPtr<zorva::SpineAction> action(zorva::SpineAction::create(3, "open", false));
  zorva::SpineAction* copy = action->clone();
  EXPECT_EQ(copy->getTrack(), 3);
  EXPECT_EQ(copy->getName(), "open");
  EXPECT_FALSE(copy->getLoop());
  EXPECT_EQ(action->reverse()->getName(), "open");
  engine::Node* plain = build("<Container/>");
  plain->runAction(copy);
  h().step(1, 0.125f);
  EXPECT_EQ(plain->runningActionCount(), 0u);
}

}  // namespace
