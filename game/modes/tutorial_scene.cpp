/*
 * Runs the lessons of the tutorial levels; init picks one by the puzzle's global index. The path
 * lesson is set up in init, the others start shortly after the entering transition. While a
 * lesson's dark mask is up, its touch layer hands touches to the scene, and onTouchEnded and
 * checkTouchedTile decide what a tap may do. The path lesson goes round from showCurrentTiles
 * through a tapped pair to tutorialNextPath until its guided steps run out and GameScene's rules
 * take over. mask_ is cleared as soon as a lesson lets go, before the node itself leaves, so a
 * null mask_ means taps and keys are free again.
 */
#include "game/modes/tutorial_scene.h"

#include <cmath>

#include "app/settings.h"
#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/actions/frame_animate.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/render/color_layer.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/scene/scene_state.h"
#include "framework/ui/scene/transitions.h"
#include "framework/ui/text/label_factory.h"
#include "game/modes/how_to_play_dialog.h"
#include "game/play/game_timer.h"
#include "game/play/path_finder.h"
#include "game/play/tile_sprite.h"
#include "game/play/user_data.h"
#include "game/skins/skin_manager.h"
#include "game/social/ad_manager.h"
#include "platform/stats.h"

using namespace engine;

namespace {

// Seconds between the end of the entering transition and the start of a lesson other than the path
// lesson.
constexpr float kLessonDelay = 0.3f;
// Seconds for which taps are refused after a wrong guided pair; then the lesson moves on by
// itself.
constexpr float kExplanationTime = 1.2f;
// Seconds a wrong pair's drawing stays if nothing removes it sooner, as the next tap or the next
// guided step does.
constexpr float kErrorDrawingTime = 3.f;
constexpr int kAutoHintIdleSeconds = 5;
// Out of 255, so about three quarters dark: the board stays visible under the layer.
constexpr uint8_t kMaskOpacity = 190;
// The path lesson keeps both bars hidden, so its board may reach this far below the bottom
// bar's place.
constexpr int kPathBoardLowering = 100;
const Vec2 kFingerOffset{65, -60};

// The middle of the node's content box, so the result does not depend on the node's anchor point.
Vec2 worldCentre(Node* n) {
  const Size s = n->getContentSize();
  return n->convertToWorldSpace({s.width / 2, s.height / 2});
}

// The hand's tap: its four frames once (a pause of the same length without the frames).
ActionInterval* tapOnce(float frame) {
  FrameAnimation* anim = zorva::createAnimation("tutorial/finger%d.png", 1, 4, frame);
  // With 0.1 seconds a frame either branch lasts 0.4 seconds, so a missing image does not shift
  // the steps that follow in a sequence.
  return anim ? static_cast<ActionInterval*>(FrameAnimate::create(anim)) : DelayTime::create(4 * frame);
}

}  // namespace

// While the mask is shown every touch comes to the scene through it (the lesson's filter runs),
// and nothing under the mask (bars, buttons) gets one; the back key is held back too.
class TutorialScene::TutorialTouches : public zorva::ShallowTouches {
 public:
  std::string typeName() const override { return "TutorialTouches"; }
  bool init(GameScene* scene) {
    if (!Node::init()) return false;
    scene_ = scene;
    return true;
  }
  bool onTouchBegan(Touch* touch, Event* event) override { return scene_->onTouchBegan(touch, event); }
  void onTouchEnded(Touch* touch, Event* event) override { scene_->onTouchEnded(touch, event); }

 private:
  // Not owned. The layer is a child of the mask and the mask a child of the scene, so the scene
  // outlives it.
  GameScene* scene_ = nullptr;
};

// The null game state makes the level start from the beginning; the cast picks the init that takes
// a puzzle.
GameScene* TutorialScene::make(Puzzle* puzzle, bool isRestart) {
  return zorva::create<TutorialScene>(puzzle, isRestart, static_cast<GameState*>(nullptr));
}

// ---- Set-up

bool TutorialScene::init(zorva::SceneState* s) {
  // Only the puzzle is taken from the saved scene. The saved game state serves as a sign that the
  // level had been entered before: it sets the restart flag, and null is passed on in its place,
  // so a restored lesson begins at its first step.
  Puzzle* puzzle = s ? s->getObjectAs<Puzzle>("puzzle") : nullptr;
  if (!puzzle) {
    engine::log("[Tutorial] the saved scene holds no puzzle; nothing to restore");
    return false;
  }
  return init(puzzle, s->getObjectAs<GameState>("state") != nullptr, nullptr);
}

zorva::SceneState* TutorialScene::getState() {
  zorva::SceneState* s = zorva::makeState<TutorialScene>();
  s->setObject("puzzle", getPuzzle());
  s->setObject("state", gameState());
  return s;
}

// The order matters. Whether the board fits and how far it is lowered are settled before
// GameScene::init, which works with them; the PathLesson is created after it because it needs
// play()'s board.
bool TutorialScene::init(Puzzle* puzzle, bool isRestart, GameState* state) {
  if (!puzzle) return GameScene::init(puzzle, isRestart, state);
  int kind = puzzle->getGlobalIndex();
  if (kind == kPathKind) {
    bool loaded = false;
    // The flag is read right after the call, so this counts on the callback having run by then;
    // otherwise the level is treated as one that does not fit.
    puzzle->loadData([&](bool ok) { loaded = ok; });
    lessonFaces_ = loaded ? PathLesson::facesFor(*puzzle->getData()) : std::vector<int>();
    if (lessonFaces_.empty()) {
      engine::log("[Tutorial] level %d's board does not fit the path lesson; it plays as a plain level",
                  puzzle->getLevel());
      // -1 matches no lesson: the switches on the kind fall to their defaults, no mask is made,
      // and wrong pairs get no drawing.
      kind = -1;
    }
  }
  tutorialKind_ = kind;
  if (kind == kPathKind) boardLowering_ = kPathBoardLowering;
  if (!GameScene::init(puzzle, isRestart, state)) return false;
  if (kind == kPathKind) {
    lesson_ = std::make_unique<PathLesson>(play()->board());
    onEnterPathTutorial();
  }
  return true;
}

// The mask comes first because the dialog layout is built inside it. The skip button is found
// there too and stays hidden until its step.
void TutorialScene::onEnterPathTutorial() {
  createMask();
  if (topBar()) topBar()->setVisible(false);
  if (bottomBar()) bottomBar()->setVisible(false);
  tutorialDialog_ = zorva::makeNodeWithXml(mask_, "layout/tutorial_dialog.xml", nlohmann::json::object());
  skipButton_ = zorva::findChildById<zorva::FlatButton>(mask_, "btn_skip");
  if (skipButton_) {
    skipButton_->setVisible(false);
    skipButton_->setCallBack([this] { skip(); });
  }
}

void TutorialScene::createMask() {
  // A second call keeps the mask that is up, along with whatever has been placed in it.
  if (mask_) return;
  mask_ = ColorLayer::create(Color4B{0, 0, 0, kMaskOpacity});
  mask_->setName("tutorial_mask");
  addChild(mask_, 333);
  if (auto* touches = zorva::make<TutorialTouches>(mask_, static_cast<GameScene*>(this))) touches->setName("tutorial_touches");
}

void TutorialScene::removeMask() {
  if (!mask_) return;
  // The tap that ends a lesson is still being delivered through the mask's touch layer: the
  // mask leaves at the next frame, hidden and out of the lesson's reach from now on.
  mask_->setVisible(false);
  mask_->runAction(RemoveSelf::create(true));
  // Cleared in the same call, so the rest of the tap's handling already sees the lesson as over.
  // Pointers to the mask's children must be dropped by the callers.
  mask_ = nullptr;
}

std::vector<int> TutorialScene::dealFaces() {
  // Depends on lesson_, which init sets only after GameScene::init has returned: faces dealt
  // earlier than that would be the plain ones.
  return lesson_ ? lessonFaces_ : GameScene::dealFaces();
}

// ---- Entry

void TutorialScene::onEnterTransitionDidFinish() {
  // The tool lessons' dark layer covers the banner's place, so they take the banner away; the
  // other lessons ask for it (nothing shows: this game never wants one).
  switch (tutorialKind_) {
    case kPathKind: break;
    case kHintKind:
    case kRefreshKind:
    case kChangeKind:
    case kWandKind: AdManager::shared()->hideBanner(); break;
    default: AdManager::shared()->showBanner(); break;
  }
  GameScene::onEnterTransitionDidFinish();
  // The path lesson has its mask since init, so its first step can show without the delay the
  // others get.
  if (lesson_) {
    showCurrentTiles();
    return;
  }
  auto later = [this](const char* key, std::function<void()> fn) {
    scheduleOnce([fn](float) { fn(); }, kLessonDelay, key);
  };
  switch (tutorialKind_) {
    case kTimeKind: later("time_tutorial", [this] { onEnterTimeTutorial(); }); break;
    case kHintKind: later("hint_tutorial", [this] { onEnterToolTutorial("hint_tutorial", "btn_hints"); }); break;
    case kRefreshKind:
      later("refresh_tutorial", [this] { onEnterToolTutorial("refresh_tutorial", "btn_refresh"); });
      break;
    case kChangeKind:
      later("change_tutorial", [this] { onEnterToolTutorial("change_tutorial", "btn_change"); });
      break;
    case kRocketKind:
    case kBombKind: {
      // Copied so that the delayed function holds the kind alone and does not need the scene.
      const int kind = tutorialKind_;
      later(kind == kRocketKind ? "hammer_tutorial" : "bomb_tutorial", [kind] {
        zorva::show<HowToPlayDialog>(kind == kRocketKind ? HowToPlayDialog::kTeachRocket : HowToPlayDialog::kTeachBomb);
      });
      break;
    }
    case kWandKind: later("wand_tutorial", [this] { onEnterWandTutorial(); }); break;
    default: break;
  }
}

void TutorialScene::showEnterAnimation() {
  // The path lesson keeps both bars hidden to its end: no tool or pause button is in reach.
  if (lesson_) return;
  // Gives a tool button the lock icon, disables it and hides its label. A button missing from the
  // layout is passed over.
  auto lock = [this](const char* id) {
    auto* b = zorva::findChildById<zorva::FlatButton>(this, id);
    if (!b) return;
    b->setIcon("game/btn_lock.png", "");
    b->setEnabled(false);
    if (Node* label = zorva::findChildById<Node>(b, "tool_label")) label->setVisible(false);
  };
  switch (tutorialKind_) {
    // The second and third levels. Tools are unlocked one by one: here three are locked, in the
    // hint lesson two, in the refresh lesson one.
    case 1:
    case 2:
      lock("btn_refresh");
      lock("btn_change");
      lock("btn_hints");
      break;
    case kHintKind:
      lock("btn_refresh");
      lock("btn_change");
      break;
    case kRefreshKind: lock("btn_change"); break;
    default: break;
  }
  // Comes after the locking, so the bars already come in with their locked buttons.
  GameScene::showEnterAnimation();
}

// ---- Input

void TutorialScene::onTouchEnded(Touch* touch, Event* event) {
  if (timeLessonActive_) {
    timeLessonActive_ = false;
    finishTimeTutorial();
  }
  const bool explaining = lesson_ && lesson_->blocked();
  // A tap clears the last wrong pair's drawing, except during a guided explanation, where the
  // drawing is part of what is explained.
  if (!explaining) dissmissErrorPath();
  if (mask_ && !lesson_ && isClickTool(touch->getLocation())) {
    // The mask goes before the tool acts, so the tool works on a scene that is already back in
    // normal play.
    removeMask();
    AdManager::shared()->showBanner();
    useTool();
  }
  GameScene::onTouchEnded(touch, event);
}

void TutorialScene::onKeyReleased(KeyCode key, Event* event) {
  // The pause menu would open over a lesson that waits for a tap.
  if (mask_ || timeLessonActive_ || skipped_) return;
  GameScene::onKeyReleased(key, event);
}

// Stages of a tap on a tile: it restarts the idle wait, is dropped after a skip, belongs to the
// PathLesson during guided steps, is dropped while another mask is up, and otherwise follows the
// usual rules.
void TutorialScene::checkTouchedTile(TileSprite* t) {
  // Noted ahead of the early returns, so that any tap on a tile counts as activity, even one that
  // has no other effect.
  if (needShowAutoHint()) lastActivityTime_ = engine::clock::wallSeconds();
  if (skipped_) return;
  if (lesson_ && lesson_->guided()) {
    const int id = play()->board().tileAt(t->cell);
    // Read before tap(), which clears the selection on a match or a refusal; afterwards the first
    // tile of the pair could no longer be found.
    const int before = lesson_->selected();
    TileSprite* selected = tileOf(before);
    switch (lesson_->tap(id)) {
      case PathLesson::Tap::Ignored: return;
      case PathLesson::Tap::Reselected: t->showSelectedAnimation(mask_, true); return;
      case PathLesson::Tap::Selected:
        if (selected && selected != t) selected->dismissSelectedAnimation();
        t->showSelectedAnimation(mask_, true);
        return;
      case PathLesson::Tap::Refused:
        if (selected) selected->dismissSelectedAnimation();
        showTileCannotMatch(selected, t);
        return;
      case PathLesson::Tap::Matched: matchGuidedPair(t, selected); return;
    }
    return;
  }
  // A tool lesson passes taps on tiles only once its mask is gone.
  if (mask_) return;
  GameScene::checkTouchedTile(t);
}

// Null for an id that is not a tile of the board, such as the -1 that stands for no selection.
// Callers have to check.
TileSprite* TutorialScene::tileOf(int id) const {
  const Board& b = const_cast<TutorialScene*>(this)->play()->board();
  return b.validTile(id) ? getTile(b.tile(id).cell) : nullptr;
}

// ---- The path lesson

void TutorialScene::showCurrentTiles() {
  if (!lesson_) return;
  dissmissErrorPath();
  // Scheduled for free play as well, where showFinger finds no guided step and returns.
  scheduleOnce([this](float) { showFinger(); }, 0.5f, "show_finger");
  const int step = lesson_->step();
  if (step == PathLesson::kSkipStep && skipButton_) {
    skipButton_->setOpacity(0);
    skipButton_->setVisible(true);
    skipButton_->runAction(FadeIn::create(0.4f));
  }
  if (lesson_->guided()) {
    const auto [a, b] = lesson_->stepTiles();
    for (int id : {a, b})
      if (TileSprite* s = tileOf(id)) zorva::resetParent(s, mask_);
    return;
  }
  // Free play: the dark layer goes, the skip button stays.
  if (!mask_) return;
  // The dialog, with the skip button in it, moves to the scene first, because the mask takes its
  // children with it when it leaves.
  if (tutorialDialog_) zorva::resetParent(tutorialDialog_, this);
  mask_->runAction(Sequence::create(FadeOut::create(0.5f), RemoveSelf::create(true)));
  // Cleared while the layer is still fading, so the half second of fading already counts as play
  // without a mask.
  mask_ = nullptr;
}

void TutorialScene::showFinger() {
  // The hand is started late, so the state is checked again here. A hand that is already there is
  // kept, which is why a new step must dismiss the old one first.
  if (!lesson_ || !lesson_->guided() || skipped_ || getChildByTag(kFingerTag)) return;
  const auto [a, b] = lesson_->stepTiles();
  TileSprite* ta = tileOf(a);
  TileSprite* tb = tileOf(b);
  if (!ta || !tb) return;
  const float s = metrics().cellWidth;
  // Half a cell right of and below the tile's centre, which puts the fingertip and not the
  // picture's middle on the tile. With cells 80 wide the shift is (40, -40).
  const Vec2 p1 = convertToNodeSpace(cellCenter(ta->cell)) + Vec2{s / 2, -s / 2};
  const Vec2 p2 = convertToNodeSpace(cellCenter(tb->cell)) + Vec2{s / 2, -s / 2};
  Sprite* finger = zorva::makeSpriteFromImage("tutorial/finger1.png");
  if (!finger) return;
  finger->setName("tutorial_finger");
  finger->setTag(kFingerTag);
  finger->setPosition(p1);
  finger->setOpacity(0);
  finger->setGlobalZOrder(10);
  addChild(finger);
  // One round takes 0.2 + 0.4 + 0.6 + 0.4 + 0.6 = 2.2 seconds: fade in, tap, move to the second
  // tile, tap, move back.
  finger->runAction(RepeatForever::create(Sequence::create(
      FadeIn::create(0.2f), tapOnce(0.1f), CallFunc::create([this, p1] { showClickLight(p1); }),
      EaseSineIn::create(MoveTo::create(0.6f, p2)), tapOnce(0.1f),
      CallFunc::create([this, p2] { showClickLight(p2); }), EaseSineIn::create(MoveTo::create(0.6f, p1)))));
}

void TutorialScene::showClickLight(const Vec2& at) {
  // No light without a hand, should this run after the hand has been dismissed.
  if (!getChildByTag(kFingerTag)) return;
  Sprite* light = zorva::makeSpriteFromImage("tutorial/img_point_light.png");
  if (!light) return;
  light->setPosition(at + Vec2{-35, 36});
  light->setGlobalZOrder(9);
  addChild(light);
  light->runAction(Sequence::create(Spawn::create(ScaleTo::create(0.3f, 1.5f), FadeOut::create(0.3f)),
                                    RemoveSelf::create(true)));
}

// Handles both states of the hand, the one still scheduled and the one on screen. Without the
// first part a hand could appear after the step it belongs to.
void TutorialScene::dismissFinger() {
  unschedule("show_finger");
  if (Node* f = getChildByTag(kFingerTag)) {
    f->stopAllActions();
    f->removeFromParent();
  }
}

void TutorialScene::matchGuidedPair(TileSprite* tapped, TileSprite* selected) {
  if (!selected) return;
  // Copied before the lesson advances, since the path belongs to the pair just matched.
  const ConnectPath path = lesson_->path();
  tapped->setGlow(false);
  selected->setGlow(false);
  tapped->dismissSelectedAnimation();
  selected->dismissSelectedAnimation();
  // Played while both tiles are still on the board; the call to onTileMatched below takes them
  // off.
  showMatchAnimation(tapped, selected, path);
  play()->dismissHint(0.2f);
  // A guided match leaves at once and scores nothing; the level's rules take the pair off.
  const Board& board = play()->board();
  play()->onTileMatched(board.tileAt(selected->cell), board.tileAt(tapped->cell), false, false);
  tutorialNextPath();
}

void TutorialScene::tutorialNextPath() {
  dismissFinger();
  // Advances before showing, because showCurrentTiles and the hand read their tiles from the
  // lesson's current step.
  lesson_->next();
  showCurrentTiles();
  // The step just reached. The explanation from the refused pair stays readable until then.
  if (lesson_->step() == 7 && shownExplanation_) {
    shownExplanation_->runAction(Sequence::create(FadeOut::create(0.2f), RemoveSelf::create(true)));
    shownExplanation_ = nullptr;
  }
}

// Puts a refused pair back among the other tiles, under the dark. It must run before the lesson
// advances, as stepTiles() then answers the next pair. Matched pairs need no such step: they leave
// the board.
void TutorialScene::hidePreviousTiles() {
  const auto [a, b] = lesson_->stepTiles();
  for (int id : {a, b})
    if (TileSprite* s = tileOf(id)) zorva::resetParent(s, tileLayer());
}

void TutorialScene::showExplanation(int number) {
  Node* pending = mask_ ? zorva::findChildById<Node>(mask_, "wrong_explain_" + std::to_string(number)) : nullptr;
  if (shownExplanation_) shownExplanation_->runAction(FadeOut::create(0.2f));
  if (pending) {
    pending->setVisible(true);
    pending->runAction(Sequence::create(DelayTime::create(0.2f), FadeIn::create(0.2f)));
  }
  shownExplanation_ = pending;
}

void TutorialScene::skip() {
  // Works once, and not after the level has ended by itself: that end already leads to the next
  // level, and a second change of scene would follow.
  if (skipped_ || pathEnded_ || play()->isGameOver()) return;
  skipped_ = true;
  Stats::onEvent("Path_tutorial_skip_click");
  if (skipButton_) {
    skipButton_->setEnabled(false);
    skipButton_->runAction(FadeOut::create(0.2f));
  }
  dismissFinger();
  // An explanation may be running; its pending end would otherwise advance a lesson that is over.
  unschedule("show_next");
  if (shownExplanation_) shownExplanation_->removeFromParent();
  shownExplanation_ = nullptr;
  // Recorded directly and not through this class's saveFinished, with the same result: three stars
  // and first use over.
  UserData::shared()->saveFinished(getPuzzle(), 3, gameState(), false);
  Settings::set(Settings::kFirstUse, false);
  for (int id : play()->board().tilesInGridOrder())
    if (TileSprite* s = tileOf(id)) s->runAction(FadeOut::create(0.4f));
  playNext();
}

void TutorialScene::saveFinished(int stars) {
  if (!lesson_) {
    GameScene::saveFinished(stars);
    return;
  }
  // The path lesson is recorded with every star: its guided steps score nothing.
  pathEnded_ = true;
  GameScene::saveFinished(3);
  Settings::set(Settings::kFirstUse, false);
}

void TutorialScene::showGameOver(int stars) {
  if (!lesson_) {
    GameScene::showGameOver(stars);
    return;
  }
  // No dialog for this lesson: play goes straight on. After a skip playNext() has been called
  // already.
  if (!skipped_) playNext();
}

// ---- Wrong pairs and their drawing

void TutorialScene::showTileCannotMatch(TileSprite* s, TileSprite* t) {
  GameScene::showTileCannotMatch(s, t);
  // Only the first three levels, kinds 0 to 2, draw the wrong path; a first level that does not
  // fit its lesson has kind -1 and draws none.
  if (tutorialKind_ < 0 || tutorialKind_ > 2 || !s || !t) return;
  dissmissErrorPath();
  Node* n = Node::create();
  n->setName("error_path");
  addChild(n, kErrorTag);
  const ConnectPath path = getErrorPath(s, t);
  drawErrorPath(path, n);
  for (TileSprite* tile : {s, t})
    if (Sprite* dot = zorva::makeSpriteFromImage("tutorial/img_point.png")) {
      dot->setContentSize({20, 20});
      dot->setPosition(convertToNodeSpace(cellCenter(tile->cell)));
      n->addChild(dot);
    }
  // Needed for the fade below: it runs on the parent node, and the lines, dots and numbers have to
  // fade with it.
  zorva::enableCascadeOpacityRecursively(n);
  // For a wrong guided pair the drawing goes earlier: after 1.2 seconds the lesson advances, and
  // showCurrentTiles removes it.
  n->runAction(Sequence::create(DelayTime::create(kErrorDrawingTime), FadeOut::create(0.1f), RemoveSelf::create(true)));

  if (!lesson_ || !lesson_->guided()) return;
  const int step = lesson_->step();
  if (step != PathLesson::kFirstWrongStep && step != PathLesson::kSecondWrongStep) return;
  // Taps on tiles are ignored from here until the scheduled function lifts the block and moves to
  // the next step.
  lesson_->setBlocked(true);
  showExplanation(step - 3);
  scheduleOnce(
      [this](float) {
        // First the refused pair goes back, while the lesson still names it; then the block is
        // lifted and the lesson advances.
        hidePreviousTiles();
        lesson_->setBlocked(false);
        tutorialNextPath();
      },
      kExplanationTime, "show_next");
}

// Picks the path to draw for a pair that does not match. PathFinder is asked first; if it has
// none, or at the second wrong step, where the line must run through the blocking tiles, the path
// is made by hand.
ConnectPath TutorialScene::getErrorPath(TileSprite* a, TileSprite* b) {
  const bool straightOnly = lesson_ && lesson_->step() == PathLesson::kSecondWrongStep;
  if (!straightOnly) {
    ConnectPath p = PathFinder::getConnectPath(&play()->board(), a->cell, b->cell, 0, PathFinder::None);
    if (!p.empty()) return p;
  }
  ConnectPath p;
  if (a->cell.x == b->cell.x || a->cell.y == b->cell.y) {
    p.addLine(ConnectLine(a->cell, b->cell));
  } else {
    // For a at (1, 2) and b at (3, 5) the corner is (1, 5), giving the lines (1, 2)-(1, 5) and (1,
    // 5)-(3, 5).
    const IVec2 corner{a->cell.x, b->cell.y};
    p.addLine(ConnectLine(a->cell, corner));
    p.addLine(ConnectLine(corner, b->cell));
  }
  return p;
}

void TutorialScene::drawErrorPath(const ConnectPath& path, Node* node) {
  // dissmissErrorPath finds the drawing by this tag. The hand is dismissed here too, so that it
  // does not point across the explanation.
  node->setTag(kErrorTag);
  dismissFinger();
  auto centre = [this](const IVec2& c) { return convertToNodeSpace(cellCenter(c)); };
  std::vector<IVec2> ends;
  for (const ConnectLine& line : path) {
    const Vec2 a = centre(line.start);
    const Vec2 b = centre(line.end);
    NineSliceSprite* stroke = nullptr;
    if (line.isVertical()) {
      stroke = zorva::makeNineSliceFromImage("tutorial/line_vertical_false.png", Rect{8, 4, 1, 1});
      // 16 units thick and as long as the distance between the two cell centres; the stretched
      // part is the single unit in the middle of the image.
      if (stroke) stroke->setContentSize({16, std::fabs(b.y - a.y)});
    } else {
      stroke = zorva::makeNineSliceFromImage("tutorial/line_horizontal_false.png", Rect{4, 8, 1, 1});
      if (stroke) stroke->setContentSize({std::fabs(b.x - a.x), 16});
    }
    if (stroke) {
      stroke->setPosition((a + b) / 2.f);
      node->addChild(stroke);
    }
    ends.push_back(line.start);
    ends.push_back(line.end);
  }
  // A cell that ends two lines is a corner; a path with more turns than the rule allows
  // numbers them.
  int number = 0;
  // Consecutive lines share a cell, so each corner is found as a pair of equal ends. Four lines
  // give eight ends and three corners; one straight line gives none.
  for (size_t i = 0; i < ends.size(); ++i)
    for (size_t j = i + 1; j < ends.size(); ++j) {
      if (!(ends[i] == ends[j])) continue;
      Sprite* circle = zorva::makeSpriteFromImage("tutorial/img_false_circle.png");
      if (!circle) continue;
      circle->setName("error_corner");
      circle->setPosition(centre(ends[i]));
      node->addChild(circle);
      // Corners are numbered from four lines up, that is, from three turns. Shorter paths get
      // plain circles.
      if (path.count > 3)
        if (Label* l = zorva::makeLabel(circle, std::to_string(++number), 36, Color4B::WHITE)) {
          l->setName("error_corner_number");
          const Size cs = circle->getContentSize();
          l->setPosition(cs.width / 2, cs.height / 2);
        }
    }
  if (path.count > 0)
    if (Sprite* cross = zorva::makeSpriteFromImage("tutorial/img_false.png")) {
      // The middle line carries the cross: index 2 of four lines, index 0 of a single one.
      const ConnectLine& mid = path.lines[static_cast<size_t>(path.count / 2)];
      const Vec2 a = centre(mid.start);
      const Vec2 b = centre(mid.end);
      cross->setName("error_cross");
      cross->setPosition(a.x == b.x ? Vec2{a.x, (a.y + b.y) / 2} : Vec2{(a.x + b.x) / 2, a.y});
      node->addChild(cross);
    }
}

void TutorialScene::dissmissErrorPath() {
  if (Node* n = getChildByTag(kErrorTag)) n->removeFromParent();
}

// ---- The time lesson

void TutorialScene::onEnterTimeTutorial() {
  GameTimer* bar = timer();
  createMask();
  if (bar) {
    // Remembered before the bar moves into the mask, so that finishTimeTutorial can put it back
    // where it was.
    clockHolder_ = bar->getParent();
    zorva::resetParent(bar, mask_);
    bar->setLocalZOrder(10);
    if (NineSliceSprite* light = zorva::makeNineSliceFromImage("tutorial/process_timer_light.png", Rect{47, 29, 2, 1})) {
      light->setContentSize({481, 59});
      // Read after the move, when the bar's position is in the mask's coordinates, the same as the
      // light's.
      light->setPosition(bar->getPosition());
      light->setOpacity(0);
      mask_->addChild(light);
      light->runAction(RepeatForever::create(Sequence::create(FadeIn::create(0.8f), FadeOut::create(1.f))));
    }
  }
  if (Label* label = zorva::makeLabel(mask_, zorva::L_STR("TIME_TUTORIAL"), 40, Color4B::WHITE)) {
    label->setName("time_tutorial_text");
    const Size s = mask_->getContentSize();
    label->setPosition(s.width / 2, s.height / 2 + 440);
    label->setDimensions(650, 0);
    label->setHorizontalAlignment(TextHAlign::Center);
    timeLabel_ = label;
  }
  timeLessonActive_ = true;
}

void TutorialScene::finishTimeTutorial() {
  // The clock bar has to leave the mask before the mask is removed, or it would go with it.
  if (GameTimer* bar = timer(); bar && clockHolder_) zorva::resetParent(bar, clockHolder_);
  // The label is a child of the mask and leaves with it, so lessonText() must not reach it any
  // more.
  timeLabel_ = nullptr;
  removeMask();
}

// ---- The tool lessons

void TutorialScene::onEnterToolTutorial(const char* markerId, const char* buttonId) {
  createMask();
  toolsLayout_ = zorva::makeNodeWithXml(mask_, "layout/tutorial_tools.xml", nlohmann::json::object());
  toolMarker_ = zorva::findChildById<Node>(mask_, markerId);
  Node* button = zorva::findChildById<Node>(this, buttonId);
  if (!toolMarker_ || !button || !toolMarker_->getParent()) {
    // Without its marker or button the lesson cannot point anywhere: play goes on without it.
    engine::log("[Tutorial] the %s lesson has no marker or button; it is left out", buttonId);
    removeMask();
    toolMarker_ = nullptr;
    return;
  }
  // The button's centre goes through world coordinates into those of the marker's parent, since
  // the two nodes lie in different branches of the scene. The marker then covers the button's
  // place above the dark layer.
  toolMarker_->setPosition(toolMarker_->getParent()->convertToNodeSpace(worldCentre(button)));
  toolMarker_->setVisible(true);
  createFinger(worldCentre(toolMarker_) + kFingerOffset);
}

void TutorialScene::onEnterWandTutorial() {
  createMask();
  toolsLayout_ = zorva::makeNodeWithXml(mask_, "layout/tutorial_tools.xml", nlohmann::json::object());
  toolMarker_ = zorva::findChildById<Node>(mask_, "wand_tutorial");
  Node* button = zorva::findChildById<Node>(this, "btn_wand");
  if (!toolMarker_ || !button || !toolMarker_->getParent()) {
    engine::log("[Tutorial] the wand lesson has no marker or button; it is left out");
    removeMask();
    toolMarker_ = nullptr;
    return;
  }
  toolMarker_->setCascadeOpacityEnabled(false);
  Node* parent = toolMarker_->getParent();
  const Vec2 target = parent->convertToNodeSpace(worldCentre(button));
  Size area = parent->getContentSize();
  // A parent without a size would put the start at its corner, so the visible screen size stands
  // in.
  if (area.width == 0 || area.height == 0) area = Director::getInstance()->getVisibleSize();
  toolMarker_->setPosition(area.width / 2, area.height / 2 + 600);
  // The marker starts at double size, swells once and then flies to the button while shrinking.
  // This takes 0.2 + 0.2 + 0.1 + 0.2 + 0.5 + 0.1 = 1.3 seconds.
  toolMarker_->runAction(Sequence::create(
      ScaleTo::create(0, 2), Show::create(), DelayTime::create(0.2f), ScaleTo::create(0.2f, 2.5f),
      ScaleTo::create(0.1f, 2), DelayTime::create(0.2f),
      Spawn::create(EaseSineIn::create(MoveTo::create(0.5f, target)), ScaleTo::create(0.4f, 1)),
      FadeIn::create(0.1f), CallFunc::create([this] {
        // Only now does toolArea() give an area, so a tap on the button during the flight does not
        // end the lesson.
        wandReady_ = true;
        createFinger(worldCentre(toolMarker_) + kFingerOffset);
        for (const char* id : {"wand_tip", "wand_label"})
          if (Node* n = zorva::findChildById<Node>(mask_, id)) n->setVisible(true);
      })));
}

void TutorialScene::createFinger(const Vec2& at) {
  if (!mask_) return;
  Sprite* finger = zorva::makeSpriteFromImage("tutorial/finger1.png");
  if (!finger) return;
  finger->setName("tutorial_finger");
  finger->setPosition(mask_->convertToNodeSpace(at));
  finger->setOpacity(0);
  mask_->addChild(finger, 222);
  finger->runAction(Sequence::create(FadeIn::create(0.3f), RepeatForever::create(tapOnce(0.2f))));
}

Rect TutorialScene::toolArea() const {
  if (!toolMarker_ || (tutorialKind_ == kWandKind && !wandReady_)) return {};
  const Vec2 p = worldCentre(toolMarker_);
  // 120 x 90 units around the marker's centre: for a marker at (300, 100), x from 240 to 360 and y
  // from 55 to 145.
  return {p.x - 60, p.y - 45, 120, 90};
}

Vec2 TutorialScene::lessonToolCenter() const { return toolMarker_ ? worldCentre(toolMarker_) : Vec2{}; }

bool TutorialScene::isClickTool(const Vec2& point) const {
  const Rect area = toolArea();
  // The width is checked first because an empty area means that no tool waits, and a point at its
  // origin must not count as a hit.
  return area.size.width > 0 && area.containsPoint(point);
}

void TutorialScene::useTool() {
  // Free: no item is spent and no tool counter moves.
  switch (tutorialKind_) {
    case kHintKind:
      play()->board().autoFindMatchs();
      play()->showHint();
      break;
    case kRefreshKind: play()->changeTileTypes(); break;
    case kChangeKind: {
      SkinManager* skins = SkinManager::shared();
      const auto& all = skins->getTileSkins();
      const int active = skins->getIndex(skins->getActiveTileSkin());
      // With a single skin there is no other to pick, and the loop below would never end.
      if (all.size() < 2) break;
      int pick = active;
      while (pick == active) pick = engine::random::between(0, static_cast<int>(all.size()) - 1);
      all[static_cast<size_t>(pick)].apply();
      for (int id : play()->board().tilesInGridOrder())
        if (TileSprite* s = tileOf(id)) s->setType(s->type);
      break;
    }
    case kWandKind: {
      // Stays on the scene during the half second before the wand acts and is removed right after.
      auto* blocker = zorva::make<zorva::ShallowTouches>(this);
      scheduleOnce(
          [this, blocker](float) {
            play()->showWand();
            if (blocker) blocker->removeFromParent();
          },
          0.5f, "delay_show_wand");
      break;
    }
    default: break;
  }
  // The marker is a child of the mask that has just been let go, so the pointer must not be kept.
  toolMarker_ = nullptr;
}

// ---- Frames and leaving

bool TutorialScene::needShowAutoHint() const {
  // Only on the second and third levels, and only while the game is running.
  return !const_cast<TutorialScene*>(this)->play()->isGameOver() && (tutorialKind_ == 1 || tutorialKind_ == 2);
}

void TutorialScene::update(float dt) {
  // The time stays 0 until the first tap on a tile, so no hint comes before it. A hint that is
  // already showing is not replaced.
  if (needShowAutoHint() && lastActivityTime_ > 0 &&
      engine::clock::wallSeconds() - lastActivityTime_ >= kAutoHintIdleSeconds && play()->hint().first < 0) {
    play()->board().autoFindMatchs();
    play()->showHint();
  }
  GameScene::update(dt);
}

void TutorialScene::restart() {
  AdManager::shared()->show(kAdRestart);
  // The lesson starts over with the level (the path lesson at its first step).
  if (auto* next = make(getPuzzle(), true))
    if (auto* t = zorva::TransitionCustom::create(next, "trans/restart_game")) Director::getInstance()->replaceScene(t);
}

// The text on show: the time lesson's label if there is one, else the explanation, which may be a
// label itself or hold one named "text". Empty when no lesson text is up.
std::string TutorialScene::lessonText() const {
  if (auto* l = dynamic_cast<Label*>(timeLabel_)) return l->getString();
  if (auto* l = dynamic_cast<Label*>(shownExplanation_)) return l->getString();
  if (shownExplanation_)
    if (auto* l = zorva::findChildById<Label>(shownExplanation_, "text")) return l->getString();
  return {};
}
