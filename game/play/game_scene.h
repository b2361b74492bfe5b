#pragma once
// The board scene: one classic level on screen. It owns the rules model (LevelPlay over the play
// state) and shows what the model's listener tells it: the tiles laid out and flown in, taps that
// select, bounce, refuse or match, the path of a matched pair, the score counting up, board moves
// and shuffles, the timer bar, the time bonus and stars, and the turns to the dialogs at the end
// of a level (play_flow.h). No rule lives here: a tap finds the tile under the finger and hands
// it to the model; each frame advances the model by the frame's time.
#include <array>
#include <memory>
#include <vector>

#include "app/base_game_scene.h"
#include "engine/base/ref.h"
#include "engine/events/key_code.h"
#include "game/play/level_play.h"
#include "game/play/metrics.h"
#include "game/play/puzzle.h"
#include "game/progression/mini_event.h"
#include "game/skins/skin_manager.h"

namespace engine {
class Label;
class ProgressTimer;
class Sprite;
}  // namespace engine
namespace zorva {
class ScoreController;
class ShallowTouches;
}  // namespace zorva
class GameTimer;
class GameToolButton;
class TileSprite;

class GameScene : public BaseGameScene, public PlayListener, public SkinListener {
 public:
  enum kFailMode { kFailModeTimeUp = LevelPlay::kFailModeTimeUp, kFailModeBomb = LevelPlay::kFailModeBomb };

  using BaseGameScene::init;
  GameScene();
  ~GameScene() override;
  std::string typeName() const override { return "GameScene"; }

  // The running scene when it is a board scene; null during a transition.
  static GameScene* getCurrent();

  // A fresh level (no play state given) or one that goes on with the given state. False when the
  // base scene or the level's record cannot be had.
  virtual bool init(Puzzle* puzzle, bool isRestart, GameState* state);
  // Rebuilt from a saved scene: the level starts again, without entry animation. False without a
  // puzzle in the state.
  bool init(zorva::SceneState* state) override;
  zorva::SceneState* getState() override;

  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExit() override;
  void update(float dt) override;

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
  virtual void onKeyPressed(engine::KeyCode key, engine::Event* event);
  virtual void onKeyReleased(engine::KeyCode key, engine::Event* event);

  // ---- BaseGameScene
  Puzzle* getPuzzle() override { return puzzle_.get(); }
  void restart() override;
  void giveUp() override;
  // Leaves the level: the scene on top of the scene stack, else a fresh chapter map; through
  // "trans/game_to_jigsaw" when the level was won.
  void backToJigsaw();
  void revive() override;
  // The tool bar's button of that item type from the layout; null for any other type.
  GameToolButton* getToolButton(VirtualItemType type) override;
  void playNext() override;
  void bombRevive() override;
  int getFinishProgress() override { return play_ ? play_->getFinishProgress() : 0; }
  void saveFailed() override;
  void reportFailEvent(std::string reason) override;

  // The item store and the puzzle's stored tool counts, as play spends and counts tools (the
  // flip scene plays on them too).
  static std::unique_ptr<PlayServices> makeStoreServices(Puzzle* puzzle);

  // ---- The scene's operations
  virtual void showMenuDialog();
  // Makes the level's tile skin active before its tiles are made: the skin the change tool
  // chose for this level (kept through a restart), else the level's own "tileSkin", else the
  // weighted choice from the level's number.
  virtual void applyTileSkin();
  // The weighted choice from the level's number alone, not applied.
  const TileSkin* calculateTileSkin() const;
  // The change tool: spends one change item (without one the offer opens and nothing changes),
  // re-dresses the board in another tile skin and flips every face. A board no other skin can
  // show is left as it is and spends nothing.
  virtual void onChangeClick();
  // Applies a tile skin other than the active one, walking the catalogue without repeating one
  // during the scene's life, and only skins that hold every face on the board. False when none
  // is left to offer.
  bool randomNewSkin();
  // The catalogue indices of the available skins with at least `highestFace` faces, ascending.
  static std::vector<int> skinsShowingFaces(const std::vector<TileSkin>& catalogue, int highestFace);
  // SkinListener: a new tile skin re-dresses the board's tiles in place (nothing before the
  // board is built); from then on the level keeps that skin.
  void onTileChanged() override;
  void createTiles();
  void showTileInitAnimation();

  // ---- The running mini event's tiles (game_scene_event.cpp). The level is played during an
  // ongoing event when the event ran as the scene was built.
  bool isOnMiniEvent() const { return state_ && state_->miniEventGame; }
  // Marks the board's event tiles, each flown in from the middle of the screen.
  void showMiniEventTileInitAnim();
  // An icon from a matched event tile's cell centre to the event counter, which counts it on
  // arrival; nothing without a running event.
  void showMiniEventTileGetAnim(const engine::Vec2& from);
  void createEventHud();
  void updateEventHudLabel();
  engine::Node* getEventHud() const { return eventHud_; }
  virtual void showEnterAnimation();
  void createShallowTouches();
  void removeShallowTouches();
  // The tile whose touch square (one cell wide, centred on the tile) holds the point; grid order.
  TileSprite* getTile(const engine::Vec2& point) const;
  TileSprite* getTile(const IVec2& cell) const;
  void showMatchAnimation(TileSprite* t, TileSprite* s, const ConnectPath& path);
  void drawPath(const ConnectPath& path, engine::Node* parent) const;
  // Every cell of the path once, in the order of its last visit.
  static std::vector<IVec2> getStarsPosition(const ConnectPath& path);
  // A tap on a tile that got past the touch rules: the model's selection and match step.
  virtual void checkTouchedTile(TileSprite* t);
  virtual void showTileCannotMatch(TileSprite* s, TileSprite* t);
  // One face per board cell for the level's tiles; the tile generator's deal unless a scene
  // lays a board of its own.
  virtual std::vector<int> dealFaces();
  // A won level: its result is saved, then the level-complete dialog opens.
  virtual void saveFinished(int stars);
  virtual void showGameOver(int stars);
  virtual void updateScoreWithDelay(int points, float delay);
  engine::Vec2 getFirstOffStarPos() const;
  // The win show: stars peel off the emptying timer bar and fly to the first unlit marker, a glow
  // shows there for a moment, and the "LEVEL COMPLETE" banner fades in and out with confetti
  // thrown in from both sides.
  void showBonusStarsAnimation();
  void showBonusMergeParticle();
  void showLevelComplete();
  void showConfetti();

  // ---- The tool bar. A press is handed to the model, which decides whether the tool acts
  // and spends; the scene shows what it was told. The change tool and the offer of a tool the
  // player has none of come from above (tool_offer.h).
  void updateGameToolLayout();
  // Masks the wand when the level has no bomb left for it.
  void checkWandToolState();
  void maskTool(GameToolButton* button);
  void lockTool(GameToolButton* button);
  // Stands the board still and opens the offer of the tool; play goes on when it leaves.
  void showBuyVirtualItemDialog(VirtualItemType type);
  void showWandTips();
  void showWandTipsAnims();
  void showUseToolTips(GameToolButton* button);
  // The current hint's path drawing and its two lights; null when no hint shows.
  engine::Node* hintPath() const { return hintPath_; }
  engine::Node* hintLights() const { return hintLights_; }

  // ---- Reading back (tests, the simulator, benchmarks)
  LevelPlay* play() { return play_.get(); }
  const Metrics& metrics() const { return metrics_; }
  GameState* gameState() { return state_.get(); }
  bool isInitAnimating() const { return initAnimating_; }
  bool isRestored() const { return restored_; }
  bool isRestartScene() const { return isRestart_; }
  zorva::ShallowTouches* touchShield() const { return shield_; }
  zorva::ScoreController* scoreController() const { return scoreController_; }
  GameTimer* timer() const { return timer_; }
  // The screen position of a cell's centre, in world space.
  engine::Vec2 cellCenter(const IVec2& cell) const;
  // Told everything the model tells the scene, after the scene has shown it (not owned).
  void setObserver(PlayListener* observer) { observer_ = observer; }
  // The lesson a tutorial scene plays on this level (its global index); -1 on a plain board.
  int tutorialKind() const { return tutorialKind_; }

 protected:
  engine::Node* topBar() const { return top_; }
  engine::Node* bottomBar() const { return bottom_; }
  engine::Node* tileLayer() const { return tileLayer_; }
  // Set before init by a tutorial scene. Kind 0 never starts the clock, never shuffles and
  // draws no stars along a path; any tutorial kind leaves the game-enter count and the repeated
  // attempts' easing alone.
  int tutorialKind_ = -1;
  // Set before init by a tutorial scene: how far below the bottom bar's edge the board may
  // reach (a lesson that keeps both bars hidden gives the board their room).
  int boardLowering_ = 0;

 private:
  // A fresh chapter map through the installed flow; without one the level starts again.
  void openChapterMap(const std::string& transition);

  // ---- PlayListener: what the model tells the scene.
  void onTileSelected(int tile) override;
  void onTileDeselected(int tile) override;
  void onTileBounced(int tile) override;
  void onPairRefused(int selected, int tapped) override;
  void onPairAccepted(int tapped, int selected, const ConnectPath& path, float delay) override;
  void onPairMatched(int first, int second, int sound) override;
  void onScore(int points, float labelDelay) override;
  void onTilesMoved(const std::vector<TileMove>& moves) override;
  void onTilesShuffled() override;
  void onToolPlaced(int tile, ToolKind kind) override;
  void onToolRemoved(int tile, ToolKind kind) override;
  void onBombWarning(int tile) override;
  void onBombExploded(int tile) override;
  void onRocketFired(int rocketTile, const TilePair& pair) override;
  void onLevelFailed(int failMode) override;
  void onRevived(bool afterBomb) override;
  void onBoardCleared() override;
  void onTimeBonus(int seconds) override;
  void onStarLight() override;
  void onLevelComplete(int stars) override;
  void onHintShown(const TilePair& pair, const ConnectPath& path) override;
  void onHintCleared() override;
  void onWandPair(const TilePair& bombAndPartner, float wait) override;
  void onWandTip() override;
  void onWandPointer() override;
  void onWandMasked() override;
  void onBuyTool(VirtualItemType itemType) override;
  void onStarsLit(int from, int to) override;
  void onTimerLow() override;

  // The highest face on the board, 0 for none.
  int highestFace() const;
  void onGameEnterEvents();
  void createBarriers();
  void initTimerProgress();
  void initMenu();
  void initToolButtons();
  void initProgressBar();
  void showMatchLightAnim(TileSprite* t1, TileSprite* t2);
  void drawStars(const ConnectPath& path);
  void showMoveParticle(engine::Node* star, float duration);
  void showMergeParticle();
  void showBarrierBreakAnim();
  void stopHints();
  void runProgressBar(float wait);
  TileSprite* sprite(int tile) const;
  // The tool bar's press of one tool, with its sound when the model spent an item.
  void pressTool(VirtualItemType type);
  // The tile's tool node follows the model's tool on that tile.
  void showToolOf(int tile, bool fadeIn);
  void showBombClocks();
  void showExplodeAnimation(TileSprite* tile);
  void clearTile(const engine::Vec2& start, TileSprite* tile);
  void showWandLight(TileSprite* tile, bool isBombTile);
  void showWandDismissAnims(TileSprite* tile, bool isBombTile);
  void removeHintDrawing();
  void playSpineOnce(const std::string& name, const engine::Vec2& at, float scale, int z);
  TileSprite* makeTileSprite(int tile);
  // The shield follows the entry animation and the model's own input block.
  void syncShield();

  engine::RefPtr<Puzzle> puzzle_;
  engine::RefPtr<GameState> state_;
  RandomSource rng_;
  std::unique_ptr<PlayServices> services_;
  std::unique_ptr<LevelPlay> play_;
  Metrics metrics_;
  PlayListener* observer_ = nullptr;

  engine::Node* tileLayer_ = nullptr;     // children of the scene
  engine::Node* barrierLayer_ = nullptr;
  std::vector<TileSprite*> sprites_;      // by model tile id; held by the tile layer
  engine::Node* top_ = nullptr;           // layout nodes
  engine::Node* bottom_ = nullptr;
  engine::Label* scoreLabel_ = nullptr;
  zorva::ScoreController* scoreController_ = nullptr;
  engine::ProgressTimer* progressBar_ = nullptr;
  std::array<engine::Sprite*, 3> stars_{};
  GameTimer* timer_ = nullptr;
  zorva::ShallowTouches* shield_ = nullptr;
  GameToolButton* changeButton_ = nullptr;  // layout nodes
  GameToolButton* hintButton_ = nullptr;
  GameToolButton* refreshButton_ = nullptr;
  GameToolButton* wandButton_ = nullptr;
  engine::Node* hintPath_ = nullptr;        // children of the scene while a hint shows
  engine::Node* hintLights_ = nullptr;
  ConnectPath pendingPath_;
  int pendingTapped_ = -1;

  engine::Vec2 touchStart_;
  int touchId_ = -1;
  bool isRestart_ = false;
  bool restored_ = false;
  bool initAnimating_ = false;
  bool mergeParticleShown_ = false;
  bool tilesBuilt_ = false;
  engine::RefPtr<MiniEvent> miniEvent_;     // the active event as the scene was built, or none
  engine::Node* eventHud_ = nullptr;        // under the layout's "level", made on first need
  int eventFlights_ = 0;                    // icons in the air: the counter stays while any flies
  // The skins the change tool may still offer during this scene's life.
  std::vector<int> skinCandidates_;
};
