// Scene switching: the slides' positions mid-way, input locked while a transition runs and
// unlocked after, transitions described in files (missing ones finish at once), and going back
// through saved scene states.
#include <string>

#include "engine/events/event_dispatcher.h"
#include "engine/scene/director.h"
#include "framework/ui/scene/kept_dialogs.h"
#include "framework/ui/scene/scene_state.h"
#include "framework/ui/scene/transitions.h"
#include "ui_test_support.h"

namespace {

using ui_test::json;

// Checks how one scene gives way to another: by slides, by transitions described in files, and by
// rebuilding a scene from a saved state. A transition is handed to the director, one frame makes
// the switch, and further frames are stepped to look at positions, draw order and the dispatcher's
// enabled flag, which tells whether input is locked. The state tests push saved states on a global
// stack and let goBackTo build a new scene from the top one. That stack, MapScene's static
// switches and the mover of kept dialogs outlive a test, so they are put back.
bool inputEnabled() { return engine::Director::getInstance()->getEventDispatcher()->isEnabled(); }

// ---- slides

struct SlideCase {
  const char* name;
  // A plain function pointer, which the captureless lambdas of the table convert to.
  engine::SceneTransition* (*make)(float, engine::Scene*);
  float direction;  // the way both scenes move: -1 left, +1 right
};

// GoogleTest finds this by its name and argument type and prints the case's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.name; }

class SlideTest : public ui_test::UiTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlideTest, BothScenesHalfWayAtHalfTimeThenInPlaceWithInputBack) {
  const SlideCase& c = GetParam();
  engine::Scene* out = scene();
  engine::Scene* in = engine::Scene::create();
  engine::Director::getInstance()->replaceScene(c.make(0.3f, in));
  h().step();  // the switch
  ASSERT_TRUE(h().runningScene()->isTransition());
  EXPECT_FALSE(inputEnabled());
  const float w = engine::Director::getInstance()->getWindowSize().width;
  // The incoming scene starts one width away on the side it comes from, opposite to its movement.
  // With w = 750, PushIn (-1) starts at +750 and PopOut (+1) at -750.
  EXPECT_FLOAT_EQ(in->getPosition().x, -c.direction * w);
  h().step(9);  // 0.15 s
  // Nine frames are half of the 0.3 seconds. For PushIn with w = 750 the incoming scene is at 375
  // and the outgoing one at -375, still one width apart, so no gap opens between them.
  EXPECT_NEAR(in->getPosition().x, -c.direction * w / 2, 0.01f);
  EXPECT_NEAR(out->getPosition().x, c.direction * w / 2, 0.01f);
  EXPECT_FALSE(inputEnabled());
  h().settle();
  EXPECT_EQ(h().runningScene(), in);
  EXPECT_FLOAT_EQ(in->getPosition().x, 0);
  EXPECT_TRUE(inputEnabled());
}

// The last argument names the cases after their transition; GoogleTest needs such names to be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Slides, SlideTest,
    ::testing::Values(SlideCase{"PushIn",
                                [](float d, engine::Scene* s) -> engine::SceneTransition* {
                                  return zorva::TransitionPushIn::create(d, s);
                                },
                                -1},
                      SlideCase{"PopOut",
                                [](float d, engine::Scene* s) -> engine::SceneTransition* {
                                  return zorva::TransitionPopOut::create(d, s);
                                },
                                +1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- described in files

class CustomTransitionTest : public ui_test::UiTest {};

TEST_F(CustomTransitionTest, FilesWithoutAnIncomingPartFinishAtOnce) {
  file("trans/out_only.xml",
       "<Transition><SceneOut><Track><FadeOut duration=\"1\"/></Track></SceneOut></Transition>");
  // Cut off inside SceneIn, so the parser has to reject it.
  file("trans/not_xml.xml", "<Transition><SceneIn");
  struct Case {
    const char* name;
    std::function<zorva::TransitionCustom*(engine::Scene*)> make;
  };
  // Whatever the reason for the lack of an incoming part, create still returns a transition. Code
  // that switches scenes therefore gets a working, if abrupt, change and no null.
  const Case cases[] = {
      {"missing file", [](engine::Scene* s) { return zorva::TransitionCustom::create(s, "trans/no_such"); }},
      {"no SceneIn", [](engine::Scene* s) { return zorva::TransitionCustom::create(s, "trans/out_only"); }},
      {"malformed", [](engine::Scene* s) { return zorva::TransitionCustom::create(s, "trans/not_xml"); }},
      {"missing action file",
       [](engine::Scene* s) { return zorva::TransitionCustom::create(s, "anim/no_such", "", true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Scene* in = engine::Scene::create();
    zorva::TransitionCustom* t = c.make(in);
    ASSERT_NE(t, nullptr);
    engine::Director::getInstance()->replaceScene(t);
    h().step();  // the switch: the transition enters and hands over at once
    // The test does not hold t, so it is read only before the next frame, in which the incoming
    // scene takes over.
    EXPECT_TRUE(t->isFinished());
    EXPECT_TRUE(inputEnabled());
    h().step();
    EXPECT_EQ(h().runningScene(), in);
    EXPECT_FLOAT_EQ(in->getPosition().x, 0);
  }
}

TEST_F(CustomTransitionTest, ShippedFileRunsUntilItsFinishWithInputLocked) {
  engine::Scene* out = scene();
  engine::Scene* in = engine::Scene::create();
  auto* t = zorva::TransitionCustom::create(in, "trans/fade_in");
  ASSERT_NE(t, nullptr);
  // Keeps the transition alive after the director has let go of it, because isFinished and
  // finishTransition are called on it until the end.
  const engine::RefPtr<zorva::TransitionCustom> keep(t);
  engine::Director::getInstance()->replaceScene(t);
  h().step();
  // Index 1 is drawn last and so lies on top.
  EXPECT_EQ(t->scenesInDrawOrder()[1], in);
  EXPECT_FLOAT_EQ(in->getPosition().x, 0);  // the file puts it in place
  h().step(9);
  EXPECT_FALSE(t->isFinished());
  EXPECT_FALSE(inputEnabled());
  // Part-way through the fade neither scene has reached its final opacity.
  EXPECT_GT(in->getOpacity(), 0);
  EXPECT_LT(out->getOpacity(), 255);
  h().settle();
  EXPECT_EQ(h().runningScene(), in);
  EXPECT_TRUE(inputEnabled());
  t->finishTransition();  // a late second call changes nothing
  h().step();
  EXPECT_EQ(h().runningScene(), in);
}

TEST_F(CustomTransitionTest, EveryShippedFileBringsTheIncomingSceneHomeAndFinishes) {
  for (const char* name : {"trans/game_to_game", "trans/restart_game", "trans/jigsaw_to_game", "trans/splash_to_game",
                           "trans/game_to_jigsaw", "trans/fade_in"}) {
    SCOPED_TRACE(name);
    engine::Scene* in = engine::Scene::create();
    auto* t = zorva::TransitionCustom::create(in, name);
    ASSERT_NE(t, nullptr);
    const engine::RefPtr<zorva::TransitionCustom> keep(t);
    engine::Director::getInstance()->replaceScene(t);
    h().step();
    EXPECT_FALSE(t->isFinished());
    // Two seconds have to be longer than any of these files runs.
    h().advance(2);
    EXPECT_TRUE(t->isFinished());
    EXPECT_EQ(h().runningScene(), in);
    EXPECT_TRUE(inputEnabled());
    // The incoming scene stays on after the transition is gone, so an offset, scale or opacity
    // left by a file's actions would remain visible in the game.
    EXPECT_FLOAT_EQ(in->getPosition().x, 0);
    EXPECT_FLOAT_EQ(in->getPosition().y, 0);
    EXPECT_FLOAT_EQ(in->getScale(), 1);
    EXPECT_EQ(in->getOpacity(), 255);
  }
}

TEST_F(CustomTransitionTest, OutgoingSceneOnTopAndKeptDialogsMoveAtFinish) {
  engine::Scene* out = scene();
  engine::Scene* in = engine::Scene::create();
  int moves = 0;
  engine::Scene* movedTo = nullptr;
  // The mover captures locals by reference and is stored globally, so it must be taken back before
  // the test returns.
  zorva::setKeptDialogsMover([&](engine::Scene* s) {
    ++moves;
    movedTo = s;
  });
  auto* t = zorva::TransitionCustom::create(in, "trans/game_to_jigsaw");
  ASSERT_NE(t, nullptr);
  engine::Director::getInstance()->replaceScene(t);
  h().step();
  // With the outgoing scene on top, the kept dialogs stay with it while it is still visible and
  // move once, at the finish.
  EXPECT_EQ(t->scenesInDrawOrder()[1], out);
  EXPECT_LT(in->getPosition().x, 0);  // starts off to the left
  EXPECT_EQ(moves, 0);
  h().settle();
  zorva::setKeptDialogsMover(nullptr);
  EXPECT_EQ(h().runningScene(), in);
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(movedTo, in);
  EXPECT_TRUE(inputEnabled());
}

TEST_F(CustomTransitionTest, KeptDialogsMoveAtStartWhenTheIncomingSceneIsOnTop) {
  engine::Scene* in = engine::Scene::create();
  int moves = 0;
  zorva::setKeptDialogsMover([&](engine::Scene*) { ++moves; });
  engine::Director::getInstance()->replaceScene(zorva::TransitionCustom::create(in, "trans/fade_in"));
  h().step();
  // With the incoming scene on top they move in the first frame, and the finish does not move them
  // again.
  EXPECT_EQ(moves, 1);
  h().settle();
  zorva::setKeptDialogsMover(nullptr);
  EXPECT_EQ(moves, 1);
}

// ---- states and going back

// Records what its init saw.
class Watched : public engine::Ref {
 public:
  explicit Watched(bool* gone) : gone_(gone) {}
  ~Watched() override { *gone_ = true; }

 private:
  // Not owned; the flag must outlive the object, whose destructor writes to it.
  bool* gone_;
};

// A scene whose init can be told to fail and which takes its fields from the state it is given.
// getState saves only the page; a test that wants a puzzle adds it to the state itself.
class MapScene : public zorva::StatefulScene {
 public:
  // Static, because the scenes are created inside the framework's templates, where a test has no
  // instance to set up first.
  static inline bool failInit = false;
  static inline int inits = 0;

  bool init(zorva::SceneState* state) override {
    // Counted before the failure check, so failed attempts count too.
    ++inits;
    if (failInit || !zorva::StatefulScene::init(state)) return false;
    if (state) {
      restored = true;
      // The fallback of -1 differs from the field's own 0, which lets a state without a page be
      // told from a scene that was not restored.
      pageIndex = state->values.value("pageIndex", -1);
      puzzle = state->getObject("puzzle");
    }
    return true;
  }
  zorva::SceneState* getState() override {
    zorva::SceneState* s = zorva::makeState<MapScene>();
    s->values["pageIndex"] = pageIndex;
    return s;
  }

  bool restored = false;
  int pageIndex = 0;
  // Not retained: it is valid only as long as the state that holds the object, so tests compare it
  // with null and do not use it later.
  engine::Ref* puzzle = nullptr;
};

class SceneStateTest : public ui_test::UiTest {
 protected:
  void SetUp() override {
    ui_test::UiTest::SetUp();
    MapScene::failInit = false;
    MapScene::inits = 0;
  }
  void TearDown() override {
    // Empties the global stack while the engine still exists, so no state leaks into the next
    // test.
    zorva::SceneStack::globalStack.popToRoot();
    ui_test::UiTest::TearDown();
  }
  zorva::SceneStack& stack() { return zorva::SceneStack::globalStack; }
};

TEST_F(SceneStateTest, GoingBackWithAnEmptyStackBuildsAFreshSceneSlidingFromTheLeft) {
  engine::Scene* back = zorva::goBackTo<MapScene>();
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(static_cast<MapScene*>(back)->restored);
  h().step();
  ASSERT_EQ(h().runningScene()->typeName(), "TransitionPopOut");
  // Going back slides to the right, so with a visible width of 750 the scene starts at -750.
  EXPECT_FLOAT_EQ(back->getPosition().x, -engine::Director::getInstance()->getVisibleSize().width);
  h().settle();
  EXPECT_EQ(h().runningScene(), back);
}

TEST_F(SceneStateTest, GoingBackRebuildsAFreshSceneFromTheSavedState) {
  bool puzzleGone = false;
  {
    MapScene* original = new MapScene();
    // Built by hand and not run, so the autorelease pool holds the only reference and the scene is
    // gone after the next frame. What comes back later must be a new scene.
    ASSERT_TRUE(original->init(nullptr));
    original->autorelease();
    original->pageIndex = 3;
    zorva::SceneState* saved = original->getState();
    auto* puzzle = new Watched(&puzzleGone);
    saved->setObject("puzzle", puzzle);
    // new gave the object one reference and setObject took another; after this release the state
    // is the only owner.
    puzzle->release();
    stack().push(saved);
  }
  h().step();  // the original scene and the autoreleased references are gone
  ASSERT_EQ(stack().size(), 1u);
  EXPECT_FALSE(puzzleGone);

  auto* back = static_cast<MapScene*>(zorva::goBackTo<MapScene>());
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->restored);
  EXPECT_EQ(back->pageIndex, 3);
  EXPECT_NE(back->puzzle, nullptr);
  EXPECT_EQ(stack().size(), 0u);
  EXPECT_FALSE(puzzleGone);  // the popped state lives until the end of this frame
  h().step();
  EXPECT_TRUE(puzzleGone);
  h().settle();
  EXPECT_EQ(h().runningScene(), back);
}

TEST_F(SceneStateTest, StackOperations) {
  EXPECT_EQ(stack().top(), nullptr);
  EXPECT_EQ(stack().pop(), nullptr);
  EXPECT_EQ(stack().popToRoot(), nullptr);
  zorva::SceneState* first = zorva::makeState<MapScene>();
  stack().push(first);
  stack().push(zorva::makeState<MapScene>());
  stack().push(zorva::makeState<MapScene>());
  // Drains the autorelease pool, so from here on only the stack's own references keep the states
  // alive.
  h().step();
  EXPECT_NE(stack().top(), first);
  EXPECT_EQ(stack().size(), 3u);
  // Returns the bottom state and drops the ones above it, leaving the stack empty.
  EXPECT_EQ(stack().popToRoot(), first);
  EXPECT_EQ(stack().size(), 0u);
}

TEST_F(SceneStateTest, ReplacingObjectsReleasesTheOldOne) {
  bool oldGone = false, newGone = false;
  {
    engine::RefPtr<zorva::SceneState> state(zorva::makeState<MapScene>());
    auto* a = new Watched(&oldGone);
    auto* b = new Watched(&newGone);
    state->setObject("state", a);
    state->setObject("state", a);  // the same object again keeps it
    a->release();
    // Only the state holds a now. A reference lost by the repeated call would show here, and one
    // too many would show when b replaces it.
    EXPECT_FALSE(oldGone);
    state->setObject("state", b);
    b->release();
    EXPECT_TRUE(oldGone);
    EXPECT_EQ(state->getObject("state"), b);
    // makeState left a pending autorelease on the state; the frame clears it, so the end of the
    // scope drops the last reference and b with it.
    h().step();
  }
  EXPECT_TRUE(newGone);
}

TEST_F(SceneStateTest, AFailedInitLeavesTheRunningScene) {
  MapScene::failInit = true;
  zorva::replaceScene<MapScene>();
  // The null needs its type spelled out to pick the state parameter.
  EXPECT_EQ(zorva::replaceSceneWithAnim<MapScene>("trans/fade_in", static_cast<zorva::SceneState*>(nullptr)),
            nullptr);
  EXPECT_EQ(zorva::makeState<MapScene>()->restore(), nullptr);
  h().step(2);
  EXPECT_EQ(h().runningScene(), scene());
  // Each of the three ways above ran init once and gave up on its failure.
  EXPECT_EQ(MapScene::inits, 3);
  MapScene::failInit = false;
  zorva::replaceScene<MapScene>();
  h().step();
  EXPECT_EQ(h().runningScene()->typeName(), "TransitionPushIn");
  h().settle();
  EXPECT_NE(dynamic_cast<MapScene*>(h().runningScene()), nullptr);
}

}  // namespace
