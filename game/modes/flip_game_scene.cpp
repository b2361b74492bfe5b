/*
 * Puts a memory flip game on stage: the rules run in play_, and this scene feeds it time and taps
 * and shows what it reports. A touch becomes a cell index for play_->tap, update passes on the
 * frame time, and play_ answers through the on... methods, which move cards, bars, labels and
 * sounds and then tell the observer, if there is one. state_ is shared by both sides, while grid_
 * maps its cell indexes to the cards still on the board. The cards are built after the enter
 * transition, and play_ is started only then. A win is saved first, then passes through an
 * optional interlude to the result dialog.
 */
#include "game/modes/flip_game_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/settings.h"
#include "app/sounds.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/events/event_dispatcher.h"
#include "engine/render/progress_timer.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/nodes.h"
#include "framework/services/util/screen.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/scene/scene_state.h"
#include "framework/ui/widgets/progress_widgets.h"
#include "game/dialogs/count_down_dialog.h"
#include "game/dialogs/done_dialog.h"
#include "game/dialogs/menu_dialog.h"
#include "game/modes/flip_tile.h"
#include "game/play/game_scene.h"
#include "game/play/game_timer.h"
#include "game/play/game_tool_button.h"
#include "game/play/level_effects.h"
#include "game/play/level_scene_parts.h"
#include "game/play/tool_offer.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"
#include "game/progression/jigsaw_scene.h"
#include "platform/stats.h"

using namespace engine;

namespace {

// One hook for all flip scenes, kept outside them so that it outlives a restart. onGameWon calls
// it, and it may return null for no interlude.
FlipGameScene::BeforeLevelComplete g_beforeLevelComplete;

// initMenu locks all of these; onFaceUpPhaseEnded later unlocks the hint button alone.
constexpr const char* kToolIds[] = {"btn_change", "btn_hints", "btn_refresh", "btn_wand"};

Vec2 toVec(const CellPoint& p) { return {p.x, p.y}; }
// A node's position is in its parent's space, so the parent does the conversion; without a parent
// the position is taken as it is.
Vec2 worldOf(Node* n) { return n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()) : n->getPosition(); }
float linear(float t) { return t; }

// The phase text: the string's one integer placeholder filled with the seconds.
std::string phaseText(const char* key, int seconds) {
  std::string text = zorva::L_STR(key);
  // "Wait %d s" with 5 gives "Wait 5 s". A translation that lost its placeholder gets the number
  // at the end, "Wait" becoming "Wait 5", so the count still shows.
  const size_t at = text.find("%d");
  if (at == std::string::npos) return text + " " + std::to_string(seconds);
  return text.replace(at, 2, std::to_string(seconds));
}

// The combo has no upper limit here but the sounds end at index 7, so a combo of 9 plays the same
// sound as 7.
Sounds::EffectType matchSound(int combo) { return LevelPlay::kMatchSounds[std::clamp(combo, 0, 7)]; }

}  // namespace

FlipGameScene::FlipGameScene() : rng_(engine::random::engine()) {}
FlipGameScene::~FlipGameScene() = default;

std::vector<std::string> FlipGameScene::getResources() { return FlipTile::sheets(); }

// Null when the running scene is of another kind. The dialog callbacks compare the result with
// this before they resume play.
FlipGameScene* FlipGameScene::getCurrent() { return dynamic_cast<FlipGameScene*>(BaseGameScene::getCurrent()); }

void FlipGameScene::setBeforeLevelComplete(BeforeLevelComplete hook) { g_beforeLevelComplete = std::move(hook); }

FlipGameScene* FlipGameScene::start(Puzzle* puzzle) {
  if (!puzzle) {
    engine::log("[Flip] no puzzle to play a flip game for");
    return nullptr;
  }
  FlipGameScene* started = nullptr;
  engine::RefPtr<Puzzle> held(puzzle);
  // The result is written through a reference to a local and returned right after, so start relies
  // on loadData calling back before it returns. A failed load leaves it null, which offerBefore
  // reads as not started.
  puzzle->loadData([&started, held](bool loaded) {
    if (!loaded) {
      engine::log("[Flip] level %d could not be loaded; the flip game does not start", held->getLevel());
      return;
    }
    started = zorva::replaceSceneWithAnim<FlipGameScene>("trans/splash_to_game", held.get(), false,
                                                         static_cast<FlipGameState*>(nullptr));
  });
  return started;
}

// ---- Set-up

bool FlipGameScene::init(zorva::SceneState* s) {
  Puzzle* puzzle = s ? s->getObjectAs<Puzzle>("puzzle") : nullptr;
  FlipGameState* state = s ? s->getObjectAs<FlipGameState>("state") : nullptr;
  if (!puzzle) {
    engine::log("[Flip] the saved scene holds no puzzle; nothing to restore");
    return false;
  }
  // Set before the shared init, which leaves the bars visible for a restored game; the first entry
  // then skips their slide and clears the flag. A missing state is accepted, and the shared init
  // then makes a fresh one.
  restored_ = true;
  return init(puzzle, false, state);
}

// Order matters here: the state comes first because play_, the clock, the board metrics and the
// score bar are all built from it. play_ also gets this scene as the receiver of its reports.
bool FlipGameScene::init(Puzzle* puzzle, bool isRestart, FlipGameState* state) {
  if (!puzzle) {
    engine::log("[Flip] no puzzle to play");
    return false;
  }
  if (!BaseScene::init(static_cast<zorva::SceneState*>(nullptr))) return false;
  puzzle_ = puzzle;
  isRestart_ = isRestart;
  updateGameEnterCount();
  setContent("flip/flip_game_scene");
  if (state) {
    state_ = state;
  } else {
    auto* fresh = new FlipGameState(puzzle, rng_);
    state_ = fresh;
    // new already counts one reference and state_ takes its own, so this drops the first and
    // leaves state_ as the holder.
    fresh->release();
  }
  services_ = GameScene::makeStoreServices(puzzle);
  play_ = std::make_unique<FlipPlay>(state_.get(), this, services_.get());
  clock_.reset(state_->getTime());

  top_ = zorva::findChildById<Node>(this, "top");
  bottom_ = zorva::findChildById<Node>(this, "bottom");
  topContainer_ = zorva::findChildById<Node>(this, "top_container");
  flipLabel_ = zorva::findChildById<Label>(this, "flip_label");
  // Moved before boardRoom is given the bar, so the board is fitted to the bar's final place.
  if (bottom_) bottom_->setPositionY(bottom_->getPosition().y + 50);
  const Size visible = Director::getInstance()->getVisibleSize();
  const levelscene::BoardRoom room = levelscene::boardRoom(top_, bottom_);
  metrics_.setSize(state_->cols, state_->rows, room.top, room.bottom, visible.width);

  Node* holder = zorva::findChildById<Node>(this, "bg_progress_timer");
  // Without the holder node the timer goes straight onto the scene and keeps its default position.
  timer_ = zorva::make<GameTimer>(holder ? holder : this, state_->getTime());
  if (timer_ && holder) timer_->setPosition(holder->getContentSize().width / 2, holder->getContentSize().height / 2);
  createComboAnimation();
  initMenu();
  initProgressBar();
  // The enter slide brings the bars in.
  if (!restored_) {
    if (top_) top_->setVisible(false);
    if (bottom_) bottom_->setVisible(false);
  }
  onGameEnterEvents();
  return true;
}

zorva::SceneState* FlipGameScene::getState() {
  // The two keys must stay the ones init(SceneState*) reads; without "puzzle" the restore is
  // refused.
  zorva::SceneState* s = zorva::makeState<FlipGameScene>();
  s->setObject("puzzle", puzzle_.get());
  s->setObject("state", state_.get());
  return s;
}

// A restart does not count as another Game_enter. The second event is sent on restarts too, but
// only for the first puzzle of a world: world index 0 reports "Big_puzzle_enter_1".
void FlipGameScene::onGameEnterEvents() {
  if (!isRestart_)
    Stats::onEvent("Game_enter", {{"level", puzzle_->getStatKey()}, {"index", puzzle_->getLevel()}, {"game_type", "flip"}});
  if (puzzle_->getWorld() && puzzle_->getIndex() == 0)
    Stats::onEvent("Big_puzzle_enter_" + std::to_string(puzzle_->getWorldIndex() + 1));
}

void FlipGameScene::initMenu() {
  if (auto* b = zorva::findChildById<zorva::FlatButton>(this, "btn_back")) b->setCallBack([this] { showMenuDialog(); });
  hintButton_ = getToolButton(kHints);
  if (hintButton_) hintButton_->setCallBack([this] { onHintClick(); });
  for (const char* id : kToolIds) lockTool(zorva::findChildById<GameToolButton>(this, id), true);
  if (UserData::shared()->isNeedShowWandTool()) {
    // Offsets from the middle of the parent, spread evenly enough for four tools: in a parent 720
    // wide the buttons stand at 78, 265, 455 and 642. Without the wand the positions from the
    // layout stay.
    const float offsets[4] = {-282, -95, 95, 282};
    const char* order[4] = {"btn_wand", "btn_change", "btn_refresh", "btn_hints"};
    for (int i = 0; i < 4; ++i) {
      if (Node* b = zorva::findChildById<Node>(this, order[i])) {
        b->setVisible(true);
        b->setPositionX(b->getParent()->getContentSize().width / 2 + offsets[i]);
      }
      if (Node* d = zorva::findChildById<Node>(this, ("tool_decor" + std::to_string(i + 1)).c_str())) {
        d->setVisible(true);
        d->setPositionX(d->getParent()->getContentSize().width / 2 + offsets[i]);
      }
    }
  }
}

// A null button is ignored, so callers can pass the result of a lookup directly.
void FlipGameScene::lockTool(GameToolButton* button, bool lock) {
  if (!button) return;
  if (lock) {
    button->setIcon("game/btn_lock.png", "");
    button->setEnabled(false);
    button->hideCount();
    if (Node* label = button->getChildByName("tool_label")) label->setVisible(false);
  } else {
    button->resetIcon();
    button->setEnabled(true);
    button->showCount();
  }
}

void FlipGameScene::initProgressBar() {
  const levelscene::ScoreBar bar = levelscene::initScoreBar(this, puzzle_.get(), state_.get());
  scoreLabel_ = bar.score;
  scoreController_ = bar.controller;
  progressBar_ = bar.bar;
  stars_ = bar.stars;
}

// ---- Stage

void FlipGameScene::onEnter() {
  BaseGameScene::onEnter();
  zorva::registerKeyboardEvents(this);
}

void FlipGameScene::onEnterTransitionDidFinish() {
  BaseGameScene::onEnterTransitionDidFinish();
  // Comes before the early return because onExit stops the updates: a second entry builds nothing
  // but still needs its frames.
  scheduleUpdate();
  if (tilesBuilt_) return;  // a second entry keeps the game it has
  createTiles();
  if (!restored_) leveleffects::slideBarsIn(top_, bottom_);
  restored_ = false;
  // Last, because play_ reports turns by cell index and those reports find their cards through
  // grid_, which createTiles has just filled.
  play_->enter();
}

void FlipGameScene::onExit() {
  unscheduleUpdate();
  BaseGameScene::onExit();
}

void FlipGameScene::createTiles() {
  tilesBuilt_ = true;
  if (!tileLayer_) {
    tileLayer_ = Node::create();
    tileLayer_->setName("tiles");
    addChild(tileLayer_, 100);
  }
  const int cols = state_->cols;
  // grid_ has the same length and order as state_->tiles. A face of 0 or less is an empty cell and
  // stays null, so a board with gaps keeps its cell numbers.
  grid_.assign(state_->tiles.size(), nullptr);
  for (size_t i = 0; i < state_->tiles.size(); ++i) {
    const int face = state_->tiles[i];
    if (face <= 0) continue;
    // Cells count along a row first: with 4 columns, index 6 is column 2 of row 1. cellOf does the
    // same sum.
    const IVec2 cell{static_cast<int>(i) % cols, static_cast<int>(i) / cols};
    FlipTile* t = zorva::make<FlipTile>(tileLayer_, face, cell, metrics_.cellWidth);
    if (!t) continue;
    t->setPosition(toVec(metrics_.getCellCenter(cell)));
    t->setLocalZOrder(100);
    grid_[i] = t;
  }
  zorva::enableCascadeOpacityRecursively(tileLayer_);
  showFlipTitle(true);
}

void FlipGameScene::update(float dt) {
  // Read before advance, which may change the phase. A frame that begins in the memorise phase and
  // ends in play does not move the clock, nor does one in which the game ends; hints and pauses
  // also hold it.
  const bool running = play_->phase() == FlipPlay::Phase::Playing && !play_->paused();
  play_->advance(dt);
  if (running && timer_ && !play_->isGameOver()) {
    clock_.updateProgress(dt);
    timer_->updateProgress(clock_);
  }
}

// Null covers both an index off the board and a cell whose card has gone, so callers need just one
// check.
FlipTile* FlipGameScene::tileAt(int cell) const {
  if (cell < 0 || cell >= static_cast<int>(grid_.size())) return nullptr;
  return grid_[static_cast<size_t>(cell)];
}

IVec2 FlipGameScene::cellOf(int cell) const {
  // At least one column, so a state without columns cannot cause a division by zero.
  const int cols = std::max(1, state_->cols);
  return {cell % cols, cell / cols};
}

Vec2 FlipGameScene::cellCenter(int cell) const { return convertToWorldSpace(toVec(metrics_.getCellCenter(cellOf(cell)))); }

// ---- Touches and keys

bool FlipGameScene::isTouchOnGameBoard(const Vec2& world) const {
  auto* self = const_cast<FlipGameScene*>(this);
  Node* tools = zorva::findChildById<Node>(self, "btn_change");
  Node* bar = zorva::findChildById<Node>(self, "progress_star_bg");
  // Only the height counts. With the change button at y 120 and the star bar at 1100, touches from
  // 140 to 1000 are on the board. A missing node opens its side to the screen edge.
  const float low = tools ? worldOf(tools).y + 20 : 0.f;
  const float high = bar ? worldOf(bar).y - 100 : Director::getInstance()->getVisibleSize().height;
  return world.y >= low && world.y <= high;
}

bool FlipGameScene::onTouchBegan(Touch* touch, Event*) {
  // One finger at a time: touchId_ is -1 when none is down, and a second finger is refused until
  // the first has ended.
  if (!play_ || play_->isGameOver() || touchId_ >= 0) return false;
  touchId_ = touch->getId();
  touchStart_ = touch->getLocation();
  return true;
}

void FlipGameScene::onTouchEnded(Touch* touch, Event*) {
  if (touch->getId() != touchId_) return;
  // Cleared before the checks below, so a touch that ends after the game is over or turns out to
  // be a drag still frees the slot.
  touchId_ = -1;
  if (play_->isGameOver()) return;
  const Vec2 d = touch->getLocation() - touchStart_;
  // The limit is one card width from where the finger went down: with a width of 100, a move of
  // (60, 70) is about 92 and still a tap, while (80, 80) is about 113 and is dropped.
  if (std::sqrt(d.x * d.x + d.y * d.y) > metrics_.cellWidth) return;  // a drag
  if (play_->phase() == FlipPlay::Phase::Memorise || play_->phase() == FlipPlay::Phase::Hint) {
    // While the faces are shown a tap picks no card, so -1 is passed in place of a cell.
    if (isTouchOnGameBoard(touch->getLocation())) play_->tap(-1);
    return;
  }
  // The cards' positions are in the layer's space, so the touch is brought there first. Each card
  // answers in a square as wide as a cell, and empty cells do not answer.
  const Vec2 at = tileLayer_ ? tileLayer_->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
  const float half = metrics_.cellWidth / 2;
  for (size_t i = 0; i < grid_.size(); ++i) {
    FlipTile* t = grid_[i];
    if (!t) continue;
    const Vec2 p = t->getPosition();
    if (std::fabs(at.x - p.x) <= half && std::fabs(at.y - p.y) <= half) {
      play_->tap(static_cast<int>(i));
      Sounds::playEffect(Sounds::kTileFlip);
      return;
    }
  }
}

// Ending it the same way frees touchId_; left set, it would make onTouchBegan refuse every later
// touch.
void FlipGameScene::onTouchCancelled(Touch* touch, Event* event) { onTouchEnded(touch, event); }

void FlipGameScene::onKeyPressed(KeyCode, Event*) {}

void FlipGameScene::onKeyReleased(KeyCode key, Event*) {
  if (zorva::isBackKey(key)) showMenuDialog();
}

void FlipGameScene::showMenuDialog() {
  // The win show swallows the back key; after a time-out the countdown has it.
  if (!play_ || play_->isGameOver() || play_->paused()) return;
  MenuDialog* menu = zorva::create<MenuDialog>();
  if (!menu) {
    engine::log("[Flip] the pause menu could not be opened");
    return;
  }
  addChild(menu, zorva::kPopupLocalZ);
  // Paused only once the menu exists, since its exit callback is what resumes play. If the menu
  // could not be made, the game simply runs on.
  play_->pause();
  menu->setOnExitCallback([this] {
    // The menu may close because another scene took over; the comparison comes first so that play_
    // is touched only while this scene is the current one.
    if (FlipGameScene::getCurrent() == this) play_->resume();
  });
}

void FlipGameScene::onHintClick() { play_->pressHint(); }

// ---- What the loop tells

void FlipGameScene::onTileTurned(int cell, bool up, bool known) {
  // The second argument is false in just one case, a known card turning down. A card turning up,
  // or an unknown one turning down, passes true.
  if (FlipTile* t = tileAt(cell)) t->flip(up, up || !known);
  if (observer_) observer_->onTileTurned(cell, up, known);
}

void FlipGameScene::onPhaseCountdown(int seconds, bool hint) {
  if (flipLabel_) {
    flipLabel_->setString(phaseText(hint ? "FLIP_GAME_TOP_HINT_TIP" : "FLIP_GAME_TOP_TIP", seconds));
    const float w = flipLabel_->getContentSize().width;
    // Shrinks a long text to fit but never enlarges a short one: a text twice kLabelWidth wide
    // gets scale 0.5. An empty label keeps 1, which avoids dividing by zero.
    flipLabel_->setScale(w > 0 ? std::min(1.f, kLabelWidth / w) : 1.f);
  }
  if (observer_) observer_->onPhaseCountdown(seconds, hint);
}

void FlipGameScene::showFlipTitle(bool hint) {
  Node* out = hint ? topContainer_ : flipLabel_;
  Node* in = hint ? flipLabel_ : topContainer_;
  if (out) out->runAction(Sequence::create(FadeOut::create(0.2f), Hide::create()));
  if (in) {
    // A fade-out with its closing Hide may still be running on this node from the previous switch;
    // left alone, it would hide the title again.
    in->stopAllActions();
    in->setVisible(true);
    in->setOpacity(0);
    in->runAction(FadeIn::create(0.5f));
  }
}

void FlipGameScene::onFaceUpPhaseEnded() {
  lockTool(hintButton_, false);
  showFlipTitle(false);
  if (observer_) observer_->onFaceUpPhaseEnded();
}

void FlipGameScene::onHintShown() {
  showFlipTitle(true);
  if (observer_) observer_->onHintShown();
}

void FlipGameScene::onPairChosen(int first, int second) {
  if (observer_) observer_->onPairChosen(first, second);
}

void FlipGameScene::onPairMatched(int first, int second, int points, int comboBefore) {
  Sounds::playEffect(matchSound(comboBefore));
  // Picked before the loop below empties both cells. The second card is preferred, then the first,
  // and a scale of 1 serves when neither is there.
  const FlipTile* shown = tileAt(second) ? tileAt(second) : tileAt(first);
  leveleffects::showMatchBurst(this, leveleffects::burstSet(comboBefore),
                               {toVec(metrics_.getCellCenter(cellOf(first))), toVec(metrics_.getCellCenter(cellOf(second)))},
                               shown ? shown->getScale() : 1.f);
  showComboAnims(comboBefore);
  drawStars(first, second, comboBefore + 1);
  for (int cell : {first, second})
    if (FlipTile* t = tileAt(cell)) {
      // Stops a flip still under way so that it does not run against the dismissal. Clearing the
      // grid cell at once keeps taps and later turns away from a card that is leaving.
      t->stopAllActions();
      t->dismiss(0, nullptr);
      grid_[static_cast<size_t>(cell)] = nullptr;
    }
  // The key carries the elapsed milliseconds, for example "add_score_12500" at 12.5 s, so matches
  // made at different moments each keep their own delayed score step.
  scheduleOnce(
      [this, points](float) {
        if (scoreController_) scoreController_->increaseBy(points, linear);
      },
      FlipPlay::kScoreDelay, "add_score_" + std::to_string(static_cast<int>(state_->elapsed * 1000)));
  if (observer_) observer_->onPairMatched(first, second, points, comboBefore);
}

void FlipGameScene::onScoreBar(float percent) {
  if (progressBar_) progressBar_->runAction(ProgressTo::create(0.4f, percent));
  if (observer_) observer_->onScoreBar(percent);
}

void FlipGameScene::onStarsLit(int from, int to) {
  levelscene::lightStars(stars_, from, to);
  if (observer_) observer_->onStarsLit(from, to);
}

void FlipGameScene::createShallowTouches() {
  // At most one shield exists: asking again while it is up does nothing, and removal resets the
  // pointer so that a new one can be made.
  if (shield_) return;
  shield_ = zorva::make<zorva::ShallowTouches>(nullptr);
  if (shield_) addChild(shield_, 1000);
}

void FlipGameScene::removeShallowTouches() {
  if (!shield_) return;
  shield_->removeFromParent();
  shield_ = nullptr;
}

void FlipGameScene::onBoardCleared() {
  // The shield goes up before the win effects start and stays until onGameWon or onRevived removes
  // it.
  createShallowTouches();
  if (timer_) {
    timer_->onGameOver();
    timer_->onWin(clock_.winRunDown());
  }
  // The stars get their target as a function, so the place can be looked up after this call; the
  // glow below takes the place as it is now.
  leveleffects::showBonusStars(
      this, timer_, state_->timeLeft, state_->getTime(), [this] { return getFirstOffStarPos(); },
      leveleffects::TargetTaken::kAsItLeaves);
  leveleffects::showBonusGlow(this, getFirstOffStarPos());
  leveleffects::showLevelCompleteTitle(this, nullptr);
  if (observer_) observer_->onBoardCleared();
}

void FlipGameScene::onTimeBonus(int seconds) {
  // Runs to the state's total and not by an amount, so the seconds reported here are not converted
  // to points a second time.
  if (scoreController_) scoreController_->increaseTo(state_->score, linear);
  if (observer_) observer_->onTimeBonus(seconds);
}

void FlipGameScene::onStarLight(int stars) {
  leveleffects::showStarLights(stars_, stars);
  if (observer_) observer_->onStarLight(stars);
}

void FlipGameScene::onGameWon(int stars) {
  removeShallowTouches();
  // Earned now: the result is saved before any dialog, whatever the player does next.
  UserData::shared()->saveFinished(puzzle_.get(), stars, state_.get(), true);
  if (observer_) observer_->onGameWon(stars);
  Node* interlude = g_beforeLevelComplete ? g_beforeLevelComplete(this) : nullptr;
  if (!interlude) {
    showLevelCompleteDialog();
    return;
  }
  // The callback holds a reference because the result dialog still has to be opened by this scene
  // when the interlude leaves. An interlude node that never leaves would hold the dialog back.
  engine::RefPtr<FlipGameScene> self(this);
  interlude->setOnExitCallback([self] { self->showLevelCompleteDialog(); });
}

void FlipGameScene::showLevelCompleteDialog() {
  DoneDialog* dialog = zorva::create<DoneDialog>(play_->starsShown(), static_cast<GameState*>(state_.get()));
  Scene* target = zorva::popupTargetScene();
  // Needs both the dialog and a scene to put it on. If either is missing the game moves on to the
  // next level, so the player is not left on an empty board.
  if (dialog && target) {
    target->addChild(dialog, zorva::kPopupLocalZ);
    return;
  }
  engine::log("[Flip] no level-complete dialog; going on to the next level");
  DoneDialog::playNextAfterResult();
}

void FlipGameScene::onTimedOut() {
  if (!zorva::show<CountDownDialog>(static_cast<int>(LevelPlay::kFailModeTimeUp)))
    engine::log("[Flip] the revive countdown could not be opened");
  if (observer_) observer_->onTimedOut();
}

void FlipGameScene::onRevived() {
  // The clock and the timer that shows it are two objects, so both have to be revived. This
  // happens on the report from play_; revive() itself changes nothing in the scene.
  clock_.revive();
  if (timer_) timer_->revive();
  removeShallowTouches();
  if (observer_) observer_->onRevived();
}

void FlipGameScene::onBuyTool(VirtualItemType itemType) {
  Node* dialog = tooloffer::show(itemType);
  if (!dialog) {
    // As if the offer had been closed at once: nothing is bought and play goes on.
    play_->resume();
  } else {
    dialog->setOnExitCallback([this] {
      if (FlipGameScene::getCurrent() == this) play_->resume();
    });
  }
  if (observer_) observer_->onBuyTool(itemType);
}

// ---- BaseGameScene

GameToolButton* FlipGameScene::getToolButton(VirtualItemType type) {
  switch (type) {
    case kChange: return zorva::findChildById<GameToolButton>(this, "btn_change");
    case kHints: return zorva::findChildById<GameToolButton>(this, "btn_hints");
    case kRefresh: return zorva::findChildById<GameToolButton>(this, "btn_refresh");
    case kWand: return zorva::findChildById<GameToolButton>(this, "btn_wand");
    default: return nullptr;
  }
}

void FlipGameScene::revive() { play_->revive(); }

void FlipGameScene::restart() {
  // True marks a restart, so Game_enter is not sent again, and the null state makes init create a
  // fresh one for the same puzzle.
  zorva::replaceSceneWithAnim<FlipGameScene>("trans/restart_game", puzzle_.get(), true, static_cast<FlipGameState*>(nullptr));
}

void FlipGameScene::playNext() {
  if (Puzzle* next = levelscene::nextPuzzle(puzzle_.get())) {
    next->startPlay();
    return;
  }
  zorva::goBackTo<JigsawScene>();
}

void FlipGameScene::giveUp() {
  // The result is saved and reported before the scene is left, while puzzle_ and state_ are still
  // at hand.
  saveFailed();
  reportFailEvent("exit");
  backToJigsaw();
}

void FlipGameScene::backToJigsaw() {
  // Leaving through the menu in mid-game also comes here, so the special transition needs both a
  // win and an empty board.
  const bool won = play_->isWon() && state_->tilesLeft == 0;
  zorva::goBackTo<JigsawScene>(won ? "trans/game_to_jigsaw" : "");
}

// Whole seconds are stored and the fraction is cut off: 12.9 is saved as 12.
void FlipGameScene::saveFailed() { UserData::shared()->saveFailed(puzzle_.get(), static_cast<int>(state_->elapsed)); }

void FlipGameScene::reportFailEvent(std::string reason) {
  UserData::shared()->reportFailEvent(puzzle_.get(), state_.get(), reason, true);
}
