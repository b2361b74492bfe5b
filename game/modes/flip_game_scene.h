#pragma once
// The memory flip scene: one flip game on screen. It owns the flip play loop (flip_play.h) over
// a FlipGameState and shows what the loop's listener tells it: the cards turning and leaving,
// the phase text of the memorise phase and the hint, the score and its star bar, the clock. Taps
// find the card under the finger and hand it to the loop; each frame advances the loop. It
// answers the level scenes' operations, so the revive countdown, the fail and pause dialogs, the
// buy-tool offer and the level-complete dialog work on it as on the board.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/base_game_scene.h"
#include "engine/base/ref.h"
#include "engine/events/key_code.h"
#include "game/modes/flip_play.h"
#include "game/play/level_timer.h"
#include "game/play/metrics.h"
#include "game/play/puzzle.h"

namespace engine {
class Label;
class ProgressTimer;
class Sprite;
}  // namespace engine
namespace zorva {
class ScoreController;
class ShallowTouches;
class SpineAnimation;
}  // namespace zorva
class FlipTile;
class GameTimer;
class GameToolButton;

class FlipGameScene : public BaseGameScene, public FlipListener {
 public:
  static constexpr float kLabelWidth = 600;

  using BaseGameScene::init;
  FlipGameScene();
  ~FlipGameScene() override;
  std::string typeName() const override { return "FlipGameScene"; }
  // The board's sheet and the flip mode's, held while the scene is up.
  std::vector<std::string> getResources() override;

  // The flip game for the puzzle: its record is loaded first, and only a loaded level brings the
  // scene in ("trans/splash_to_game"). Null when the level cannot be loaded or the scene built.
  static FlipGameScene* start(Puzzle* puzzle);
  // The running scene when it is a flip scene; null during a transition.
  static FlipGameScene* getCurrent();

  // What comes between a won game and its level-complete dialog (the daily first win). The
  // hook answers a node it put on the stage, and the level-complete dialog follows when that
  // node leaves; null (or no hook) opens the level-complete dialog at once.
  using BeforeLevelComplete = std::function<engine::Node*(FlipGameScene* scene)>;
  static void setBeforeLevelComplete(BeforeLevelComplete hook);

  // A fresh game (no state given: a new deal) or one that goes on with the given state.
  virtual bool init(Puzzle* puzzle, bool isRestart, FlipGameState* state);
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
  void revive() override;
  GameToolButton* getToolButton(VirtualItemType type) override;
  void playNext() override;
  void bombRevive() override {}
  int getFinishProgress() override { return state_ ? state_->getProgress() : 0; }
  void saveFailed() override;
  void reportFailEvent(std::string reason) override;

  // ---- The scene's operations
  void showMenuDialog();
  void onHintClick();
  void backToJigsaw();
  // The tap zone of the face-up phases: between the tool row and the score bar.
  bool isTouchOnGameBoard(const engine::Vec2& world) const;

  // ---- Reading back (tests, the simulator, benchmarks)
  FlipPlay* play() { return play_.get(); }
  FlipGameState* gameState() { return state_.get(); }
  const Metrics& metrics() const { return metrics_; }
  FlipTile* tileAt(int cell) const;
  // The screen position of a cell's centre, in world space.
  engine::Vec2 cellCenter(int cell) const;
  engine::Label* phaseLabel() const { return flipLabel_; }
  GameTimer* timer() const { return timer_; }
  zorva::ShallowTouches* touchShield() const { return shield_; }
  zorva::SpineAnimation* comboAnimation() const { return comboAnimation_; }
  // Where the next flying star lands: the centre of the first unlit star marker (the third once
  // all are lit), in scene space.
  engine::Vec2 getFirstOffStarPos() const;
  bool isRestartScene() const { return isRestart_; }
  // Told everything the loop tells the scene, after the scene has shown it (not owned).
  void setObserver(FlipListener* observer) { observer_ = observer; }

 private:
  // ---- FlipListener
  void onTileTurned(int cell, bool up, bool known) override;
  void onPhaseCountdown(int seconds, bool hint) override;
  void onFaceUpPhaseEnded() override;
  void onHintShown() override;
  void onPairChosen(int first, int second) override;
  void onPairMatched(int first, int second, int points, int comboBefore) override;
  void onScoreBar(float percent) override;
  void onStarsLit(int from, int to) override;
  void onBoardCleared() override;
  void onTimeBonus(int seconds) override;
  void onStarLight(int stars) override;
  void onGameWon(int stars) override;
  void onTimedOut() override;
  void onRevived() override;
  void onBuyTool(VirtualItemType itemType) override;

  void onGameEnterEvents();
  void initMenu();
  void initProgressBar();
  void createTiles();
  void showFlipTitle(bool hint);
  void lockTool(GameToolButton* button, bool lock);
  IVec2 cellOf(int cell) const;
  void showLevelCompleteDialog();
  void createShallowTouches();
  void removeShallowTouches();
  // ---- Effects (flip_game_scene_effects.cpp)
  void createComboAnimation();
  // The combo word of the match after comboBefore quick ones: none for the first match.
  void showComboAnims(int comboBefore);
  // Stars fly from both matched cells to the next unlit marker, more the longer the combo.
  void drawStars(int first, int second, int combo);

  engine::RefPtr<Puzzle> puzzle_;
  engine::RefPtr<FlipGameState> state_;
  RandomSource rng_;
  std::unique_ptr<PlayServices> services_;
  std::unique_ptr<FlipPlay> play_;
  Metrics metrics_;
  LevelTimer clock_;
  FlipListener* observer_ = nullptr;

  engine::Node* tileLayer_ = nullptr;  // child of the scene
  std::vector<FlipTile*> grid_;        // by cell; held by the tile layer, null once dismissed
  engine::Node* top_ = nullptr;        // layout nodes
  engine::Node* bottom_ = nullptr;
  engine::Node* topContainer_ = nullptr;
  engine::Label* flipLabel_ = nullptr;
  engine::Label* scoreLabel_ = nullptr;
  zorva::ScoreController* scoreController_ = nullptr;
  engine::ProgressTimer* progressBar_ = nullptr;
  std::array<engine::Sprite*, 3> stars_{};
  GameTimer* timer_ = nullptr;
  zorva::SpineAnimation* comboAnimation_ = nullptr;
  zorva::ShallowTouches* shield_ = nullptr;
  GameToolButton* hintButton_ = nullptr;
  bool isRestart_ = false;
  bool restored_ = false;
  bool tilesBuilt_ = false;
  int touchId_ = -1;
  engine::Vec2 touchStart_;
};
