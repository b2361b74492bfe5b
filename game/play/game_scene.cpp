/*
 * Runs one level on screen by joining the LevelPlay model, which keeps the board and the rules, to
 * sprites, bars, effects and dialogs. The init methods build state, model and layout, but tiles
 * are dealt later, when the entry transition has finished. From then on taps go down to the model
 * through tapCell and time through advance, and results come back as callbacks that change the
 * sprites and are passed on to observer_. Both sides name a tile by its id, which is its index in
 * sprites_; a null slot means that no sprite stands for it. Dialogs and the map are reached
 * through the installed PlayFlow.
 */
#include "game/play/game_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/settings.h"
#include "app/sounds.h"
#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/events/event_dispatcher.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/particle_system.h"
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
#include "framework/ui/pool/node_pool.h"
#include "framework/ui/scene/scene_state.h"
#include "framework/ui/scene/transitions.h"
#include "framework/ui/text/label_factory.h"
#include "framework/ui/widgets/progress_widgets.h"
#include "engine/render/sprite_frame_cache.h"
#include "game/play/game_timer.h"
#include "game/play/game_tool_button.h"
#include "game/play/level_effects.h"
#include "game/play/level_scene_parts.h"
#include "game/play/tile_decor_manager.h"
#include "game/skins/skin_manager.h"
#include "game/play/play_flow.h"
#include "game/play/tile_generator.h"
#include "game/play/tile_sprite.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"
#include "game/progression/coin_manager.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"

using namespace engine;

namespace {

// Held but not owned, and null until install is called. Every use here checks for null and has a
// fallback, which is at least a log line.
PlayFlow* g_flow = nullptr;

// The identity curve, handed to the score controller as its easing so that equal time gives equal
// progress.
float linear(float t) { return t; }

Vec2 toVec(const CellPoint& p) { return {p.x, p.y}; }

}  // namespace

namespace playflow {
// Replaces the earlier pointer without freeing it. The flow has to stay alive as long as it is
// installed.
void install(PlayFlow* flow) { g_flow = flow; }
PlayFlow* installed() { return g_flow; }
}  // namespace playflow

GameScene::GameScene() : rng_(engine::random::engine()) {}
GameScene::~GameScene() = default;

// Gives null when the current scene is of another type, so callers can compare the result with
// this.
GameScene* GameScene::getCurrent() { return dynamic_cast<GameScene*>(BaseGameScene::getCurrent()); }

// ---- Set-up

bool GameScene::init(zorva::SceneState* s) {
  // Set before the other init runs, because that one reads it to decide whether the bars start
  // hidden. It stays set until the first entry has finished.
  restored_ = true;
  Puzzle* puzzle = s ? s->getObjectAs<Puzzle>("puzzle") : nullptr;
  if (!puzzle) {
    engine::log("[GameScene] the saved scene holds no puzzle; nothing to restore");
    return false;
  }
  // The saved state serves only as the restart flag here. The third argument is null, so the level
  // gets a new GameState and a new deal, and with a saved state present no Game_enter event is
  // sent.
  return init(puzzle, s->getObjectAs<GameState>("state") != nullptr, nullptr);
}

// Sets up everything except the tiles. The order matters: the level record feeds the state, the
// state feeds the model and the board size, and the metrics are needed by the barriers. A false
// result comes before puzzle_ or play_ is set.
bool GameScene::init(Puzzle* puzzle, bool isRestart, GameState* state) {
  if (!puzzle) {
    engine::log("[GameScene] no puzzle to play");
    return false;
  }
  // The loaders run from left to right and stop at the first success, so the built-in record is
  // tried only when the puzzle holds no data and the variant data fails to load.
  if (!puzzle->getData() && !puzzle->loadVarientData() && !puzzle->loadBuiltinData()) {
    engine::log("[GameScene] level %d has no record that can be played", puzzle->getLevel());
    return false;
  }
  if (!BaseScene::init(static_cast<zorva::SceneState*>(nullptr))) return false;
  puzzle_ = puzzle;
  // A negative tutorialKind_ marks ordinary play. Zero or more skips this count, the retry easing
  // below and the big-puzzle event, so the field must be set before init is called.
  if (tutorialKind_ < 0) updateGameEnterCount();
  setContent("game_scene");
  isRestart_ = isRestart;
  if (state) {
    state_ = state;
  } else {
    // The object is born with one reference and the assignment to state_ adds its own. The release
    // afterwards drops the first one and leaves state_ as the holder; releasing before the
    // assignment would free the object.
    auto* fresh = new GameState(puzzle->getData(), &rng_);
    // Retries ease the level only from world index 1 on, so the first world stays as designed.
    // This happens before LevelPlay is built on the state.
    if (tutorialKind_ < 0 && UserData::shared()->getCurWorldIndex() >= 1)
      fresh->reduceTileTypeByRetryCount(UserData::shared()->getRetryCount());
    state_ = fresh;
    fresh->release();
  }
  LevelPlay::Options options;
  options.playQuestionSwitch = mellix::getIntConfig("play_question_switch");
  options.tutorialGlobalIndex = tutorialKind_;
  services_ = makeStoreServices(puzzle);
  miniEvent_ = MiniEventManager::shared()->getActiveEvent();
  // A state passed in by the caller keeps its own mini-event flag, even if the active event has
  // changed since. That is why the option below is read from the state and not from the manager.
  if (!state) state_->setMiniEventGame(miniEvent_ && miniEvent_->isOngoing());
  options.miniEventPresent = state_->miniEventGame;
  // The model receives plain pointers to the state, this scene and the services, while the scene's
  // members keep hold of them. Replacing state_ or services_ later would leave the model with the
  // old ones.
  play_ = std::make_unique<LevelPlay>(state_.get(), rng_, this, services_.get(), options);

  top_ = zorva::findChildById<Node>(this, "top");
  bottom_ = zorva::findChildById<Node>(this, "bottom");
  // The lift comes before boardRoom measures the bars; moved after it, the board would be sized
  // for the old position.
  if (bottom_) bottom_->setPositionY(bottom_->getPosition().y + 50);
  const Size visible = Director::getInstance()->getVisibleSize();
  const levelscene::BoardRoom room = levelscene::boardRoom(top_, bottom_);
  // Fixes cell width and cell centres for the whole level. Barriers, tiles, hit tests and effects
  // all read these metrics, so nothing may be placed before this call.
  metrics_.setSize(state_->getCols(), state_->getRows(), room.top, room.bottom - boardLowering_, visible.width);

  createBarriers();
  initTimerProgress();
  initMenu();
  initProgressBar();
  // The bars are hidden so that showEnterAnimation can slide them in. A restored scene skips that
  // animation, so hiding them there would leave them out of sight.
  if (!restored_) {
    if (top_) top_->setVisible(false);
    if (bottom_) bottom_->setVisible(false);
  }
  onGameEnterEvents();
  return true;
}

// The keys must match the ones that the SceneState version of init reads.
zorva::SceneState* GameScene::getState() {
  zorva::SceneState* s = zorva::makeState<GameScene>();
  s->setObject("puzzle", puzzle_.get());
  s->setObject("state", state_.get());
  return s;
}

// Game_enter is sent for a first try only. The second event does not look at isRestart_, so
// restarting the first puzzle of a world sends it again; world index 2 gives Big_puzzle_enter_3.
void GameScene::onGameEnterEvents() {
  if (!isRestart_)
    Stats::onEvent("Game_enter", {{"level", puzzle_->getStatKey()}, {"game_type", "classic"},
                                  {"index", puzzle_->getLevel()}});
  if (tutorialKind_ < 0 && puzzle_->getWorld() && puzzle_->getIndex() == 0)
    Stats::onEvent("Big_puzzle_enter_" + std::to_string(puzzle_->getWorldIndex() + 1));
}

void GameScene::createBarriers() {
  if (!barrierLayer_) {
    barrierLayer_ = Node::create();
    barrierLayer_->setName("barriers");
    addChild(barrierLayer_, 100);
  }
  for (int x = 0; x < state_->getCols(); ++x)
    for (int y = 0; y < state_->getRows(); ++y) {
      if (!state_->isBarrier({x, y})) continue;
      Sprite* b = zorva::makeSpriteFromImage("game/barrier.png");
      if (!b) continue;
      // The scale follows the cell width: a cell 86 wide gives 0.5.
      b->setScale(metrics_.cellWidth / 172.f);
      b->setPosition(toVec(metrics_.getCellCenter({x, y})));
      b->setOpacity(0);
      barrierLayer_->addChild(b);
    }
  zorva::enableCascadeOpacityRecursively(barrierLayer_);
}

// Without the holder node the timer is attached to the scene itself and keeps its default
// position, since there is no box to centre it in.
void GameScene::initTimerProgress() {
  Node* holder = zorva::findChildById<Node>(this, "bg_progress_timer");
  timer_ = zorva::make<GameTimer>(holder ? holder : this, state_->getTime());
  if (timer_ && holder) {
    const Size s = holder->getContentSize();
    timer_->setPosition(s.width / 2, s.height / 2);
  }
}

void GameScene::initMenu() {
  // Ties a button id to a member function. An id missing from the layout is passed over silently,
  // so a layout may leave a button out.
  auto bind = [this](const char* id, void (GameScene::*fn)()) {
    if (auto* b = zorva::findChildById<zorva::FlatButton>(this, id)) b->setCallBack([this, fn] { (this->*fn)(); });
  };
  bind("btn_back", &GameScene::showMenuDialog);
  initToolButtons();
}

void GameScene::initProgressBar() {
  const levelscene::ScoreBar bar = levelscene::initScoreBar(this, puzzle_.get(), state_.get());
  scoreLabel_ = bar.score;
  scoreController_ = bar.controller;
  progressBar_ = bar.bar;
  stars_ = bar.stars;
}

// ---- Stage

void GameScene::onEnter() {
  // What is registered here for skins is taken back in onExit, so the two methods have to stay in
  // step.
  BaseGameScene::onEnter();
  zorva::registerKeyboardEvents(this);
  // Only while on stage: a skin switch must never reach a scene that has left or been freed.
  SkinManager::shared()->addListener(this);
}

// Runs on every entry. Updates are scheduled each time because onExit stops them, while dealing
// and the entry animation happen once. update uses play_ without a check, which holds because init
// has built it by then.
void GameScene::onEnterTransitionDidFinish() {
  BaseGameScene::onEnterTransitionDidFinish();
  scheduleUpdate();
  if (tilesBuilt_) return;  // a second entry keeps the board it has
  createTiles();
  if (!restored_) showEnterAnimation();
  // Cleared last, since createTiles and the test above still need it.
  restored_ = false;
}

void GameScene::onExit() {
  SkinManager::shared()->removeListener(this);
  unscheduleUpdate();
  BaseGameScene::onExit();
}

// ---- Board build and entry

void GameScene::applyTileSkin() {
  // skinPuzzleId tells which puzzle the active skin was chosen for. onTileChanged stores the id
  // after a switch during play, so a restart of the same puzzle keeps that skin; for another
  // puzzle the level's own skin or a computed one is applied.
  SkinManager* skins = SkinManager::shared();
  const int id = state_->getPuzzleId();
  if (skins->skinPuzzleId != id) {
    skins->skinPuzzleId = -1;
    const int own = state_->data->tileSkin;
    const std::vector<TileSkin>& catalogue = skins->getTileSkins();
    const TileSkin* skin = nullptr;
    if (own >= 0 && own < static_cast<int>(catalogue.size())) {
      skin = &catalogue[static_cast<size_t>(own)];
    } else {
      // The value -1 means that the level names no skin, which is normal and not logged. Any other
      // index outside the catalogue is logged, and both cases go on to calculateTileSkin.
      if (own != -1)
        engine::log("[GameScene] level %d names tile skin %d, which does not exist; its number chooses",
                    puzzle_->getLevel(), own);
      skin = calculateTileSkin();
    }
    if (skin) skin->apply();
  }
  // The active skin's sheet may have left the frame cache with an earlier scene's caches.
  const TileSkin* active = skins->getActiveTileSkin();
  if (active && !engine::SpriteFrameCache::getInstance()->findFrame(TileDecorManager::shared()->getTileBg()))
    active->loadRes();
}

const TileSkin* GameScene::calculateTileSkin() const {
  // The cosine spreads neighbouring level numbers over the whole weight table.
  const double x = std::fabs(std::cos(static_cast<double>(puzzle_->getLevel())));
  // Keeps n between 0 and 99999, and the same for a level each time. Level 1 has a cosine of about
  // 0.5403, which gives 54030. Level 0 has exactly 1, which would give 100000, so it is sent to 0
  // instead.
  const int n = x < 1 ? static_cast<int>(std::floor(x * 100000)) : 0;
  return SkinManager::shared()->randomTileSkin(n);
}

// Returns catalogue indices, not skins. Faces are numbered from 1, so a board whose highest face
// is 12 needs a skin with at least 12 tiles; a highest face of 0 lets every available skin
// through.
std::vector<int> GameScene::skinsShowingFaces(const std::vector<TileSkin>& catalogue, int highestFace) {
  std::vector<int> out;
  for (size_t i = 0; i < catalogue.size(); ++i)
    if (catalogue[i].isAvailable() && catalogue[i].getTileCount() >= highestFace) out.push_back(static_cast<int>(i));
  return out;
}

// Removed tiles do not count, so the result can fall as the board empties and more skins may then
// fit. It is 0 before the model exists and on an empty board.
int GameScene::highestFace() const {
  int highest = 0;
  if (!play_) return highest;
  for (const BoardTile& t : play_->board().tiles())
    if (t.onBoard && !t.dismissed) highest = std::max(highest, t.type);
  return highest;
}

void GameScene::onChangeClick() {
  // Like a tap: nothing while the board animates (entry, shuffle, move) or after the end.
  if (!play_ || !tilesBuilt_ || play_->isGameOver() || initAnimating_ || play_->touchesBlocked()) return;
  SkinManager* skins = SkinManager::shared();
  const int active = skins->getIndex(skins->getActiveTileSkin());
  const std::vector<int> fitting = skinsShowingFaces(skins->getTileSkins(), highestFace());
  // Checked before the spend, so a board no other skin can show costs the player nothing.
  if (std::none_of(fitting.begin(), fitting.end(), [&](int i) { return i != active; })) {
    engine::log("[GameScene] no other tile skin holds every face of level %d; the change tool does nothing",
                puzzle_->getLevel());
    return;
  }
  if (!CoinManager::shared()->use(kChange, 1, kWayNone)) {
    // As the model does for its own tools: the clock stands still while the offer is open.
    play_->pause();
    onBuyTool(kChange);
    return;
  }
  Sounds::playEffect(Sounds::kToolUseChange);
  state_->changeCount += 1;
  // The result can be ignored: the check above found a fitting skin other than the active one, and
  // the candidate list is refilled when it falls below two. The switch comes before the loop so
  // that the animation plays on the sprites that stand after it.
  randomNewSkin();
  const Board& board = play_->board();
  for (int id : board.tilesInGridOrder())
    if (TileSprite* s = sprite(id); s && board.tile(id).tool != ToolKind::Secret) s->showChangeAnimation();
  UserData::shared()->addChangeToolUsed(puzzle_.get());
}

// Works through the fitting skins before repeating one. With 0, 2 and 5 fitting and 2 active, the
// list becomes 0 and 5; say 5 is picked. The next call removes 5 and picks 0. The one after finds
// a single entry, refills the list and removes 0, leaving 2 and 5.
bool GameScene::randomNewSkin() {
  SkinManager* skins = SkinManager::shared();
  const std::vector<int> fitting = skinsShowingFaces(skins->getTileSkins(), highestFace());
  // A skin that cannot show every face on the board is never offered; the list starts again
  // from every fitting skin once it runs low.
  std::erase_if(skinCandidates_, [&](int i) { return std::find(fitting.begin(), fitting.end(), i) == fitting.end(); });
  if (skinCandidates_.size() < 2) skinCandidates_ = fitting;
  const int active = skins->getIndex(skins->getActiveTileSkin());
  if (auto it = std::find(skinCandidates_.begin(), skinCandidates_.end(), active); it != skinCandidates_.end())
    skinCandidates_.erase(it);
  if (skinCandidates_.empty()) {
    engine::log("[GameScene] no other tile skin to change to");
    return false;
  }
  // Both bounds can be drawn, hence the minus one; the empty list was turned away above.
  const int k = engine::random::between<int>(0, static_cast<int>(skinCandidates_.size()) - 1);
  // The chosen skin stays in the list; the next call removes it as the then active one.
  skins->getTileSkins()[static_cast<size_t>(skinCandidates_[static_cast<size_t>(k)])].apply();
  return true;
}

// Rebuilds the tiles on a second layer and swaps the layers at the end. The early return also
// covers a skin applied by createTiles before the first deal, when there are no sprites to
// replace. The old layer must stay until the loop is done, since tools and hint state are still
// taken from its tiles.
void GameScene::onTileChanged() {
  if (!tilesBuilt_ || !play_ || !tileLayer_) return;
  SkinManager::shared()->skinPuzzleId = state_->getPuzzleId();
  Node* layer = Node::create();
  addChild(layer, 100);
  const Board& board = play_->board();
  const int selected = play_->selected();
  // The selection effect is taken off the old sprite here and put on its replacement after the
  // loop. The model's selection itself does not change.
  if (TileSprite* s = sprite(selected)) s->dismissSelectedAnimation();
  for (int x = 0; x < board.cols(); ++x)
    for (int y = 0; y < board.rows(); ++y) {
      const int id = board.tileAt({x, y});
      TileSprite* old = sprite(id);
      if (!old || old->dismissed || old->type <= 0) continue;
      TileSprite* fresh = zorva::make<TileSprite>(layer, old->type, IVec2{x, y}, metrics_.cellWidth);
      if (!fresh) {  // the new sheet lacks the background: the old tile stays as it is
        zorva::resetParent(old, layer);
        continue;
      }
      fresh->setPosition(toVec(metrics_.getCellCenter({x, y})));
      // The tile's tool nodes ride over to the new tile as they are, so a bomb's countdown goes on.
      old->handOverAttachments(fresh);
      if (board.tile(id).tool == ToolKind::Bomb) fresh->setLocalZOrder(100);
      if (old->hinting) fresh->showHintAnimation();
      // The slot now names the new sprite, so later model callbacks with this id no longer reach
      // the old one.
      sprites_[static_cast<size_t>(id)] = fresh;
    }
  if (TileSprite* s = sprite(selected)) s->showSelectedAnimation(this, false);
  tileLayer_->removeFromParent();
  tileLayer_ = layer;
  play_->board().autoFindMatchs();
}

// The skin comes first because the tile sprites are made from its frames. The board must then be
// started before sprites_ is sized, since its tiles come from the dealt faces.
void GameScene::createTiles() {
  applyTileSkin();
  if (!tileLayer_) {
    tileLayer_ = Node::create();
    addChild(tileLayer_, 100);
  }
  tileLayer_->setName("tiles");
  std::vector<int> faces = dealFaces();
  if (faces.empty()) engine::log("[GameScene] level %d deals no tiles", puzzle_->getLevel());
  play_->start(faces);
  tilesBuilt_ = true;
  const Board& board = play_->board();
  // Gives one slot for each tile id, all null, so ids can be used directly as indices even where a
  // sprite could not be made.
  sprites_.assign(board.tiles().size(), nullptr);
  for (int id : board.tilesInGridOrder()) makeTileSprite(id);
  checkWandToolState();
  if (!restored_) showTileInitAnimation();
  zorva::enableCascadeOpacityRecursively(tileLayer_);
  syncShield();
}

std::vector<int> GameScene::dealFaces() { return TileGenerator::generate(state_->data.get(), rng_); }

// On failure the slot stays null, which the lookups through sprite() tolerate. The slot is filled
// before showToolOf, which is given only the id.
TileSprite* GameScene::makeTileSprite(int id) {
  const BoardTile& t = play_->board().tile(id);
  TileSprite* s = zorva::make<TileSprite>(nullptr, t.type, t.cell, metrics_.cellWidth);
  if (!s) return nullptr;  // the skin lacks its background frame: the cell shows nothing
  s->setPosition(toVec(metrics_.getCellCenter(t.cell)));
  tileLayer_->addChild(s, 100);
  sprites_[static_cast<size_t>(id)] = s;
  showToolOf(id, true);
  return s;
}

void GameScene::showTileInitAnimation() {
  // Raised before the shield is made, so the syncShield calls that follow keep the shield up until
  // the timer below lowers the flag.
  initAnimating_ = true;
  createShallowTouches();
  const Size visible = Director::getInstance()->getVisibleSize();
  const Vec2 centre{visible.width / 2, visible.height / 2};
  for (int id : play_->board().tilesInGridOrder()) {
    TileSprite* s = sprite(id);
    if (!s) continue;
    const Vec2 target = s->getPosition();
    // Each tile starts at a third of its distance from the centre and spreads outward. With the
    // centre at x 300 and the target at 600, it starts at 400.
    s->setPosition(centre + (target - centre) / 3.f);
    s->runAction(MoveTo::create(0.2f, target));
  }
  for (Node* b : barrierLayer_->getChildren()) b->runAction(FadeIn::create(0.32f));
  if (state_->miniEventGame) showMiniEventTileInitAnim();
  // Both waits outlast the 0.2 s spread of the tiles; a mini-event level waits longer because it
  // plays a second animation.
  const float wait = state_->miniEventGame ? 1.0f : 0.3f;
  scheduleOnce(
      [this](float) {
        initAnimating_ = false;
        syncShield();
      },
      wait, "init_animate_finish");
}

void GameScene::showEnterAnimation() { leveleffects::slideBarsIn(top_, bottom_); }

// Does nothing when a shield is already up, so it can be called every frame. At order 1000 the
// shield lies above the board layers at 100 and the match effects at 500 and 510.
void GameScene::createShallowTouches() {
  if (shield_) return;
  shield_ = zorva::make<zorva::ShallowTouches>(nullptr);
  if (shield_) addChild(shield_, 1000);
}

void GameScene::removeShallowTouches() {
  if (!shield_) return;
  shield_->removeFromParent();
  shield_ = nullptr;
}

// Derives the shield from the entry flag and the model's block instead of counting requests, so
// repeated calls do no harm and a missed one is made good in the next frame.
void GameScene::syncShield() {
  if (initAnimating_ || (play_ && play_->touchesBlocked()))
    createShallowTouches();
  else
    removeShallowTouches();
}

// ---- Frames and input

void GameScene::update(float dt) {
  // The model goes first because it may call back into this scene and remove or move sprites. The
  // timer, the bomb clocks and the shield then show the state after this step.
  play_->advance(dt);
  if (timer_ && play_->isUpdateRunning()) timer_->updateProgress(play_->timer());
  showBombClocks();
  syncShield();
}

// Turns negative or too large ids into null, so callers may pass an id such as the current
// selection without testing it first.
TileSprite* GameScene::sprite(int tile) const {
  return tile >= 0 && tile < static_cast<int>(sprites_.size()) ? sprites_[static_cast<size_t>(tile)] : nullptr;
}

TileSprite* GameScene::getTile(const IVec2& cell) const { return sprite(play_->board().tileAt(cell)); }

// The point must be in the scene's own space. It is compared with the centre of the tile's cell
// and not with the sprite's position, so a sliding tile is hit at its destination. On an edge
// shared by two cells, the first tile in grid order wins.
TileSprite* GameScene::getTile(const Vec2& point) const {
  const float half = metrics_.cellWidth / 2;
  for (int id : play_->board().tilesInGridOrder()) {
    TileSprite* s = sprite(id);
    if (!s) continue;
    const Vec2 c = toVec(metrics_.getCellCenter(s->cell));
    if (std::fabs(point.x - c.x) <= half && std::fabs(point.y - c.y) <= half) return s;
  }
  return nullptr;
}

// Gives world coordinates, unlike the metrics, whose centres are in the scene's own space.
Vec2 GameScene::cellCenter(const IVec2& cell) const { return convertToWorldSpace(toVec(metrics_.getCellCenter(cell))); }

bool GameScene::onTouchBegan(Touch* touch, Event*) {
  if (!play_ || play_->isGameOver() || touchId_ >= 0) return false;  // one finger at a time
  touchId_ = touch->getId();
  touchStart_ = touch->getLocation();
  return true;
}

void GameScene::onTouchEnded(Touch* touch, Event*) {
  if (touch->getId() != touchId_) return;
  // Freed before the checks below can return. Otherwise a touch that ended while the board was
  // blocked would make onTouchBegan refuse all later ones.
  touchId_ = -1;
  if (play_->isGameOver() || play_->touchesBlocked()) return;
  // The hit test needs scene coordinates, while the distance is taken between two raw touch
  // locations, the space in which touchStart_ was stored.
  const Vec2 end = convertToNodeSpace(touch->getLocation());
  const Vec2 d = touch->getLocation() - touchStart_;
  // Travel of up to one cell width still counts as a tap: with cells 80 wide, a move of 48 by 64
  // is exactly 80 and passes.
  if (std::sqrt(d.x * d.x + d.y * d.y) > metrics_.cellWidth) return;  // a drag
  TileSprite* t = getTile(end);
  if (!t) return;
  checkTouchedTile(t);
  Sounds::playEffect(Sounds::kTileClick);
}

void GameScene::checkTouchedTile(TileSprite* t) { play_->tapCell(t->cell); }

// A cancelled touch takes the same path, which frees touchId_ and can still tap the tile under it.
void GameScene::onTouchCancelled(Touch* touch, Event* event) { onTouchEnded(touch, event); }

void GameScene::onKeyPressed(KeyCode, Event*) {}

void GameScene::onKeyReleased(KeyCode key, Event*) {
  if (zorva::isBackKey(key)) showMenuDialog();
}

void GameScene::showMenuDialog() {
  if (!play_ || play_->isGameOver() || play_->touchesBlocked()) return;
  engine::Node* menu = g_flow ? g_flow->showPauseMenu(this) : nullptr;
  if (!menu) {
    engine::log("[GameScene] no pause menu is installed");
    return;
  }
  // The clock stops only once a menu exists. Pausing earlier would leave the level standing still
  // with no menu whose closing could resume it.
  play_->pause();
  // A scene that is being replaced (restart, leaving) is no longer the current one then.
  menu->setOnExitCallback([this] {
    // A clock that had not started before the menu opened is not started by closing it.
    if (GameScene::getCurrent() == this && play_->isClockStarted()) play_->resume();
  });
}

// ---- What the model tells

void GameScene::onTileSelected(int tile) {
  if (TileSprite* t = sprite(tile)) {
    t->showSelectedAnimation(this, true);
    t->flipSecret(true);
  }
  if (observer_) observer_->onTileSelected(tile);
}

void GameScene::onTileDeselected(int tile) {
  if (TileSprite* t = sprite(tile)) {
    t->dismissSelectedAnimation();
    // A secret tile that is part of a running hint stays turned up when it is deselected.
    if (!t->hinting) t->flipSecret(false);
  }
  if (observer_) observer_->onTileDeselected(tile);
}

void GameScene::onTileBounced(int tile) {
  if (TileSprite* t = sprite(tile)) t->showClickAnimation();
  if (observer_) observer_->onTileBounced(tile);
}

void GameScene::onPairRefused(int selected, int tapped) {
  showTileCannotMatch(sprite(selected), sprite(tapped));
  if (observer_) observer_->onPairRefused(selected, tapped);
}

// Either sprite may be null, in which case only the other one shakes; the sound, the vibration and
// the end of the hints do not depend on them.
void GameScene::showTileCannotMatch(TileSprite* s, TileSprite* t) {
  Sounds::playEffect(Sounds::kMatchFail);
  if (Settings::getBool(Settings::kVibrationOn, true)) mellix::vibrate();
  stopHints();
  if (s) s->shake();
  if (t) t->shake();
}

void GameScene::stopHints() {
  for (TileSprite* s : sprites_)
    if (s && s->hinting) s->stopHintAnimation(0);
}

// First half of a match: marks both tiles and stores the path. The tiles stay on screen until
// onPairMatched draws that path and removes them.
void GameScene::onPairAccepted(int tapped, int selected, const ConnectPath& path, float delay) {
  TileSprite* t = sprite(tapped);
  TileSprite* s = sprite(selected);
  if (t) {
    t->matched = true;
    t->flipSecret(true);
  }
  if (s) {
    s->matched = true;
    s->setGlow(false);
  }
  for (TileSprite* h : sprites_)
    if (h && h->hinting) h->stopHintAnimation(0.2f);
  pendingPath_ = path;
  pendingTapped_ = tapped;
  syncShield();
  if (observer_) observer_->onPairAccepted(tapped, selected, path, delay);
}

void GameScene::onScore(int points, float labelDelay) {
  updateScoreWithDelay(points, labelDelay);
  runProgressBar(labelDelay);
  if (observer_) observer_->onScore(points, labelDelay);
}

void GameScene::updateScoreWithDelay(int points, float delay) {
  char key[48];
  // The elapsed milliseconds go into the key, so scores at different moments get separate timers
  // instead of sharing one; 12.5 s gives add_score_12500. The points are captured by value because
  // the timer fires after this call has returned.
  std::snprintf(key, sizeof key, "add_score_%d", static_cast<int>(state_->elapsed * 1000));
  scheduleOnce(
      [this, points](float) {
        if (scoreController_) scoreController_->increaseBy(points, linear);
      },
      delay, key);
}

void GameScene::runProgressBar(float wait) {
  if (!progressBar_) return;
  // The percentage is read when the action is made, not when the wait ends, so the state must
  // already hold the new points. The wait delays only the movement.
  progressBar_->runAction(
      Sequence::create(DelayTime::create(wait), ProgressTo::create(0.4f, state_->getScorePercent())));
}

// Second half of a match. The effects run first because they need both sprites, and the slots are
// cleared last. A pair that does not contain the pending tapped tile is removed without a
// connecting line.
void GameScene::onPairMatched(int first, int second, int sound) {
  TileSprite* a = sprite(first);
  TileSprite* b = sprite(second);
  if (pendingTapped_ >= 0 && (pendingTapped_ == first || pendingTapped_ == second)) {
    TileSprite* t = sprite(pendingTapped_);
    if (t) t->setGlow(false);
    showMatchAnimation(t, t == a ? b : a, pendingPath_);
    pendingTapped_ = -1;
  }
  if (sound >= 0) Sounds::playEffect(static_cast<Sounds::EffectType>(sound));
  if (sound == LevelPlay::kMiniEventSound && miniEvent_)
    Sounds::playEffect(miniEvent_->getSoundEffect(MiniEvent::kSoundSpecialMatch));
  for (int id : {first, second})
    if (play_->board().tile(id).miniEventTile) showMiniEventTileGetAnim(toVec(metrics_.getCellCenter(play_->board().tile(id).cell)));
  for (int id : {first, second}) {
    TileSprite* s = sprite(id);
    if (!s) continue;
    s->stopAllActions();
    s->dismiss(0, nullptr);
    // From here on no lookup finds this tile, so later shuffles, moves and hints leave the sprite
    // alone while it goes through its dismissal.
    sprites_[static_cast<size_t>(id)] = nullptr;
  }
  if (observer_) observer_->onPairMatched(first, second, sound);
}

void GameScene::showMatchAnimation(TileSprite* t, TileSprite* s, const ConnectPath& path) {
  Node* layer = Node::create();
  addChild(layer, 500);
  drawPath(path, layer);
  if (tutorialKind_ != 0) drawStars(path);
  showMatchLightAnim(t, s);
  // Has to follow drawPath, as the setting reaches only children that already exist. With it,
  // fading the layer fades every stroke; the whole show lasts 0.45 s.
  zorva::enableCascadeOpacityRecursively(layer);
  layer->setOpacity(0);
  layer->runAction(Sequence::create(DelayTime::create(0.05f), FadeIn::create(0.1f), DelayTime::create(0.2f),
                                    FadeOut::create(0.1f), RemoveSelf::create(true)));
}

// Draws one stretched stroke for each line, then a round joint at every bend. A bend is found as a
// point that occurs twice among the line ends: (1,1) to (1,4) and (1,4) to (3,4) share (1,4), so
// one joint is placed there.
void GameScene::drawPath(const ConnectPath& path, Node* parent) const {
  if (!parent || path.count == 0) return;
  std::vector<IVec2> ends;
  for (int i = 0; i < path.count; ++i) {
    const ConnectLine& line = path.lines[static_cast<size_t>(i)];
    const Vec2 a = toVec(metrics_.getCellCenter(line.start));
    const Vec2 b = toVec(metrics_.getCellCenter(line.end));
    NineSliceSprite* stroke = nullptr;
    if (line.start.x == line.end.x) {
      stroke = zorva::makeNineSliceFromImage("game/pzline_vertical.png", Rect{9, 10, 2, 2});
      if (stroke) stroke->setContentSize({18, std::fabs(b.y - a.y)});
    } else {
      stroke = zorva::makeNineSliceFromImage("game/pzline_horizon.png", Rect{10, 9, 2, 2});
      if (stroke) stroke->setContentSize({std::fabs(b.x - a.x), 18});
    }
    if (stroke) {
      stroke->setPosition((a + b) / 2.f);
      parent->addChild(stroke);
    }
    ends.push_back(line.start);
    ends.push_back(line.end);
  }
  for (size_t i = 0; i < ends.size(); ++i)
    for (size_t j = i + 1; j < ends.size(); ++j) {
      if (!(ends[i] == ends[j])) continue;
      if (Sprite* corner = zorva::makeSpriteFromImage("game/pzline_point.png")) {
        corner->setContentSize({18, 18});
        corner->setPosition(toVec(metrics_.getCellCenter(ends[i])));
        parent->addChild(corner);
      }
    }
}

// Lists the cells along the path. Erasing before adding keeps a bend from getting two stars: (1,1)
// to (1,3) and (1,3) to (2,3) give four cells. Every line must run straight along a row or column,
// since the walk ends only when it lands exactly on the line's end.
std::vector<IVec2> GameScene::getStarsPosition(const ConnectPath& path) {
  std::vector<IVec2> out;
  for (int i = 0; i < path.count; ++i) {
    const ConnectLine& line = path.lines[static_cast<size_t>(i)];
    const int dx = (line.end.x > line.start.x) - (line.end.x < line.start.x);
    const int dy = (line.end.y > line.start.y) - (line.end.y < line.start.y);
    for (IVec2 c = line.start;; c = IVec2{c.x + dx, c.y + dy}) {
      std::erase(out, c);
      out.push_back(c);
      if (c == line.end) break;
    }
  }
  return out;
}

// Gives the place where flying stars land, in scene space. With one star lit it is the second
// star, and with all three lit it is the last one again. If there is no such sprite or it has no
// parent, the result is a default position.
Vec2 GameScene::getFirstOffStarPos() const {
  const int lit = play_ ? play_->litStars() : 0;
  Sprite* star = nullptr;
  for (int i = 0; i < 3 && !star; ++i)
    if (i >= lit) star = stars_[static_cast<size_t>(i)];
  if (!star) star = stars_[2];
  if (!star || !star->getParent()) return {};
  return convertToNodeSpace(star->getParent()->convertToWorldSpace(star->getPosition()));
}

void GameScene::drawStars(const ConnectPath& path) {
  Node* box = Node::create();
  addChild(box, 510);
  // Taken once, so every star of this match flies to the same place even if another star lights up
  // on the way.
  const Vec2 target = getFirstOffStarPos();
  for (const IVec2& c : getStarsPosition(path)) {
    Sprite* star = zorva::makeSpriteFromImage("game/pic_star_on.png");
    if (!star) continue;
    star->setPosition(toVec(metrics_.getCellCenter(c)));
    star->setCascadeOpacityEnabled(true);
    star->setScale(0.3f);
    star->setOpacity(0);
    box->addChild(star);
    // The flight time depends on the row: on a board of 8 rows, stars from rows 5 to 7 take 0.6 to
    // 0.8 s and those below take 0.75 to 0.9 s.
    const float x = c.y > state_->getRows() / 2 ? engine::random::between(0.6f, 0.8f)
                                                 : engine::random::between(0.75f, 0.9f);
    // A star pops up for 0.3 s, waits 0.1 s and flies for x seconds. Its trail starts after a
    // fifth of the flight and is given the other four fifths, so both end together. After landing,
    // the star is hidden at once but its node is kept for 2 s more.
    star->runAction(Sequence::create(
        Spawn::create(Sequence::create(ScaleTo::create(0.15f, 1.5f), ScaleTo::create(0.15f, 1.f)),
                      FadeIn::create(0.05f)),
        DelayTime::create(0.1f),
        Spawn::create(EaseBackIn::create(MoveTo::create(x, target)),
                      Sequence::create(DelayTime::create(x * 0.2f),
                                       CallFunc::create([this, star, x] { showMoveParticle(star, x * 0.8f); }))),
        CallFunc::create([this] { showMergeParticle(); }), FadeOut::create(0), DelayTime::create(2.f),
        RemoveSelf::create(true)));
  }
  // The longest star sequence takes about 3.3 s, so the box is removed only after all of them have
  // finished.
  box->runAction(Sequence::create(DelayTime::create(4.f), RemoveSelf::create(true)));
}

void GameScene::showMoveParticle(Node* star, float duration) { leveleffects::showStarTrail(star, duration); }

void GameScene::showMergeParticle() {
  // One burst where a flight of stars lands, however many stars land there.
  if (mergeParticleShown_) return;
  const float first = leveleffects::showLandingGlow(this, getFirstOffStarPos());
  mergeParticleShown_ = true;
  // The flag falls 0.1 s after the time returned by the glow, and the next flight of stars can
  // then show its own burst.
  scheduleOnce([this](float) { mergeParticleShown_ = false; }, first + 0.1f, "finish_merge_particle");
}

void GameScene::showMatchLightAnim(TileSprite* t1, TileSprite* t2) {
  if (!t1 || !t2) return;
  // This match is not counted in the combo yet.
  leveleffects::showMatchBurst(this, leveleffects::burstSet(play_->comboCount()),
                               {toVec(metrics_.getCellCenter(t1->cell)), toVec(metrics_.getCellCenter(t2->cell))},
                               t1->getScale());
}

// The cell changes at once while the sprite glides for 0.4 s, so hit tests follow the model during
// the move. Actions still running are stopped first, or an unfinished move would pull against the
// new one.
void GameScene::onTilesMoved(const std::vector<TileMove>& moves) {
  for (const TileMove& m : moves)
    if (TileSprite* s = sprite(m.tile)) {
      s->cell = m.to;
      s->stopAllActions();
      s->runAction(EaseCubicInOut::create(MoveTo::create(0.4f, toVec(metrics_.getCellCenter(m.to)))));
    }
  if (observer_) observer_->onTilesMoved(moves);
}

// Brings each sprite back in line with its board entry, since a shuffle may change a tile's face,
// its cell or both. Shakes and hints are stopped because they belong to the old arrangement.
void GameScene::onTilesShuffled() {
  const Board& board = play_->board();
  for (int id : board.tilesInGridOrder()) {
    TileSprite* s = sprite(id);
    if (!s) continue;
    const BoardTile& t = board.tile(id);
    if (s->type != t.type) s->setType(t.type);
    s->cell = t.cell;
    s->stopShake();
    if (s->hinting) s->stopHintAnimation(0);
    s->moveTo(toVec(metrics_.getCellCenter(t.cell)));
  }
  if (observer_) observer_->onTilesShuffled();
}

void GameScene::onLevelFailed(int failMode) {
  // The observer hears of the failure before the countdown is asked for, while most callbacks tell
  // it last.
  if (observer_) observer_->onLevelFailed(failMode);
  if (!g_flow || !g_flow->showCountDown(this, failMode))
    engine::log("[GameScene] no revive countdown is installed; level %d stays failed", puzzle_->getLevel());
}

// The timer display is revived only when the failure was not caused by a bomb.
void GameScene::onRevived(bool afterBomb) {
  if (!afterBomb && timer_) timer_->revive();
  syncShield();
  if (observer_) observer_->onRevived(afterBomb);
}

void GameScene::onBoardCleared() {
  if (timer_) timer_->onGameOver();
  showBarrierBreakAnim();
  // The win show starts now; the model adds the bonus at 1.8 s and ends the show.
  if (timer_) timer_->onWin(play_->timer().winRunDown());
  showBonusStarsAnimation();
  showBonusMergeParticle();
  showLevelComplete();
  if (observer_) observer_->onBoardCleared();
}

void GameScene::showBonusStarsAnimation() {
  // The landing place is passed as a function and not as a fixed point, because the first unlit
  // star can change; kAtStart selects when it is asked for.
  leveleffects::showBonusStars(
      this, timer_, state_->timeLeft, state_->getTime(), [this] { return getFirstOffStarPos(); },
      leveleffects::TargetTaken::kAtStart);
}

void GameScene::showBonusMergeParticle() { leveleffects::showBonusGlow(this, getFirstOffStarPos()); }

void GameScene::showConfetti() {
  const Size visible = Director::getInstance()->getVisibleSize();
  // From beyond both side edges toward the middle; made anew, as they are shown once a level.
  const std::pair<const char*, float> sides[] = {{"particle/complete2.plist", -200.f},
                                                 {"particle/complete1.plist", visible.width + 200.f}};
  for (const auto& [file, x] : sides) {
    ParticleSystem* p = ParticleSystem::create(file);
    if (!p) continue;
    p->setCascadeOpacityEnabled(true);
    p->setPosition(x, visible.height / 2 + 50);
    p->setGlobalZOrder(10);
    p->setAutoRemoveOnFinish(true);
    // Emitters remove themselves when they finish, so no pointer to them is kept.
    addChild(p);
  }
}

void GameScene::showLevelComplete() {
  leveleffects::showLevelCompleteTitle(this, [this] { showConfetti(); });
}

void GameScene::showBarrierBreakAnim() {
  if (!barrierLayer_ || barrierLayer_->getChildren().empty()) return;
  Sounds::playEffect(Sounds::kBlock);
  for (Node* b : barrierLayer_->getChildren()) {
    const Vec2 centre{b->getContentSize().width / 2, b->getContentSize().height / 2};
    // The centre goes through the barrier's own transform, which takes in its scale and anchor.
    // The bursts are added to the scene rather than to the barrier, which shrinks to nothing in
    // 0.1 s and would take them with it.
    const Vec2 at = convertToNodeSpace(b->convertToWorldSpace(centre));
    for (const char* file : {"particle/done_barrier_break_1.plist", "particle/done_barrier_break_2.plist"})
      if (ParticleSystem* p = ParticleSystem::create(file)) {
        p->setAutoRemoveOnFinish(true);
        p->setPosition(at);
        addChild(p, 500);
      }
    b->runAction(Spawn::create(ScaleTo::create(0.1f, 0), FadeOut::create(0.1f)));
  }
}

void GameScene::onTimeBonus(int seconds) {
  // Each second left is worth one point on the label, so 37 seconds add 37. With none left the
  // label stays as it is, but the bar still moves to its final value.
  if (scoreController_ && seconds > 0) scoreController_->increaseBy(seconds, linear);
  runProgressBar(0);
  if (observer_) observer_->onTimeBonus(seconds);
}

void GameScene::onStarLight() {
  leveleffects::showStarLights(stars_, GameState::getStars(play_->barPercent()));
  if (observer_) observer_->onStarLight();
}

// The result is saved before the observer and the dialog hear of it, so whatever they do next
// finds it stored.
void GameScene::onLevelComplete(int stars) {
  saveFinished(stars);
  if (observer_) observer_->onLevelComplete(stars);
  showGameOver(stars);
}

void GameScene::saveFinished(int stars) { UserData::shared()->saveFinished(puzzle_.get(), stars, state_.get(), false); }

void GameScene::showGameOver(int stars) {
  if (!g_flow || !g_flow->showLevelComplete(this, stars))
    engine::log("[GameScene] no level-complete dialog is installed; level %d ends here", puzzle_->getLevel());
}

void GameScene::onStarsLit(int from, int to) {
  levelscene::lightStars(stars_, from, to);
  if (observer_) observer_->onStarsLit(from, to);
}

void GameScene::onTimerLow() {
  if (observer_) observer_->onTimerLow();
}

// ---- Fail, revive, restart and leaving

void GameScene::revive() {
  // Only passes the request to the model; the scene's own share of a revival is in onRevived.
  if (play_) play_->revive();
}

void GameScene::bombRevive() {
  if (play_) play_->bombRevive();
}

void GameScene::restart() {
  // Counted before the new scene is made, because that scene's init reads the retry count to ease
  // the level. The null state passed below gives it a fresh GameState, and true keeps it from
  // sending Game_enter again.
  UserData::shared()->addRetryCount();
  if (play_ && play_->selected() >= 0)
    if (TileSprite* s = sprite(play_->selected())) s->dismissSelectedAnimation();
  zorva::replaceSceneWithAnim<GameScene>("trans/restart_game", puzzle_.get(), true, static_cast<GameState*>(nullptr));
}

void GameScene::playNext() {
  // The next level is started through its own startPlay, so this scene does not need to know what
  // kind of scene that opens.
  if (Puzzle* next = levelscene::nextPuzzle(puzzle_.get())) {
    next->startPlay();
    return;
  }
  // The last level of the last world: back to where the player came from, else the map.
  if (zorva::SceneStack::globalStack.top())
    zorva::goBackTo<GameScene>();
  else
    openChapterMap("");
}

// The failure is stored and reported while this scene still holds its state, and only then does
// the scene leave.
void GameScene::giveUp() {
  saveFailed();
  reportFailEvent("exit");
  backToJigsaw();
}

void GameScene::backToJigsaw() {
  // A game can also be over through failure, so an empty board is required as well before the
  // winning transition is chosen.
  const bool won = play_ && play_->isGameOver() && state_ && state_->tilesLeft == 0;
  const std::string transition = won ? "trans/game_to_jigsaw" : "";
  if (zorva::SceneStack::globalStack.top())
    zorva::goBackTo<GameScene>(transition);
  else
    openChapterMap(transition);
}

void GameScene::openChapterMap(const std::string& transition) {
  if (g_flow && g_flow->openChapterMap(transition)) return;
  // Staying on a level that is over would leave the player nowhere to go.
  engine::log("[GameScene] no chapter map to go back to; the level starts again");
  // Unlike restart, this path does not add to the retry count, so the level is not eased because
  // of it.
  zorva::replaceSceneWithAnim<GameScene>("trans/restart_game", puzzle_.get(), true, static_cast<GameState*>(nullptr));
}

void GameScene::saveFailed() {
  // Fractions of a second are cut off, so 59.9 is stored as 59.
  UserData::shared()->saveFailed(puzzle_.get(), static_cast<int>(state_->elapsed));
}

void GameScene::reportFailEvent(std::string reason) {
  UserData::shared()->reportFailEvent(puzzle_.get(), state_.get(), reason, false);
}
