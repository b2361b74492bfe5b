#pragma once
// The play loop of one classic level without its pictures: taps and the selection rules, the
// match test and its score, the combo, what follows a match (tile tools, board moves, the
// automatic shuffle, the end of the level), the level clock and the bombs, the hint, refresh
// and wand tools, failing and reviving, and the time bonus with the stars. The board scene owns
// one, forwards taps, tool presses and frame times to it, and shows what its listener is told;
// tests and benchmarks drive it directly. Every random draw comes from the injected source and
// time only moves by advance(), so a level replays exactly from a seed and a list of taps.
#include <functional>
#include <string>
#include <vector>

#include "app/sounds.h"
#include "engine/base/ref.h"
#include "game/play/board.h"
#include "game/play/game_state.h"
#include "game/play/level_timer.h"
#include "game/play/random_source.h"
#include "game/progression/virtual_item.h"

// Steps that run once after a delay on the level's own clock, under a key or not. A key that is
// still pending keeps its timer and takes the new delay; a step that runs is no longer pending,
// so it may schedule its own key again. A step never runs in the same pass that scheduled it.
class StepQueue {
 public:
  void schedule(const std::string& key, double now, float delay, std::function<void()> fn);
  void after(double now, float delay, std::function<void()> fn);
  void run(double now);
  bool isPending(const std::string& key) const;
  // When the earliest pending step is due; infinity when none is pending.
  double nextDue() const;
  bool empty() const { return steps_.empty(); }
  void clear() { steps_.clear(); }

 private:
  struct Step {
    double scheduledAt;
    double due;
    uint64_t seq;
    std::string key;
    std::function<void()> fn;
  };
  std::vector<Step> steps_;
  uint64_t nextSeq_ = 0;
};

// What the board scene shows. Every call has an empty default.
class PlayListener {
 public:
  virtual ~PlayListener() = default;
  virtual void onTileSelected(int tile) {}
  virtual void onTileDeselected(int tile) {}
  // The selected tile was tapped again: it bounces and loses its selection.
  virtual void onTileBounced(int tile) {}
  // Same face, no path: both tiles shake and neither stays selected.
  virtual void onPairRefused(int selected, int tapped) {}
  // A tapped pair was accepted; it is scored and leaves the board after delay.
  virtual void onPairAccepted(int tapped, int selected, const ConnectPath& path, float delay) {}
  // A pair leaves the board; sound is the effect to play (LevelPlay::kNoSound for none).
  virtual void onPairMatched(int first, int second, int sound) {}
  // Points added to the score at once; the label counts up after labelDelay.
  virtual void onScore(int points, float labelDelay) {}
  virtual void onTilesMoved(const std::vector<TileMove>& moves) {}
  // Every tile flies to its (new) cell.
  virtual void onTilesShuffled() {}
  virtual void onToolPlaced(int tile, ToolKind kind) {}
  virtual void onToolRemoved(int tile, ToolKind kind) {}
  virtual void onBombWarning(int tile) {}
  virtual void onBombExploded(int tile) {}
  virtual void onRocketFired(int rocketTile, const TilePair& pair) {}
  virtual void onLevelFailed(int failMode) {}
  virtual void onRevived(bool afterBomb) {}
  // The last pair left: the timer stops and the end-of-level show starts.
  virtual void onBoardCleared() {}
  virtual void onTimeBonus(int seconds) {}
  // The lit stars shine once the score bar has taken the bonus.
  virtual void onStarLight() {}
  virtual void onLevelComplete(int stars) {}
  virtual void onHintShown(const TilePair& pair, const ConnectPath& path) {}
  virtual void onHintCleared() {}
  virtual void onWandPair(const TilePair& bombAndPartner, float wait) {}
  // The wand was pressed with no bomb on the board: the tip bubble.
  virtual void onWandTip() {}
  // A bomb became critical: the wand icon hops to point the player to it.
  virtual void onWandPointer() {}
  virtual void onWandMasked() {}
  // A tool was used with none in stock: the offer opens and the clock stands still.
  virtual void onBuyTool(VirtualItemType itemType) {}
  virtual void onStarsLit(int from, int to) {}
  virtual void onTimerLow() {}
};

// What play needs from the item store and the player's stored progress.
class PlayServices {
 public:
  virtual ~PlayServices() = default;
  // Takes one item of the kind when there is one; answers whether it did.
  virtual bool useItem(VirtualItemType itemType) = 0;
  // Counts a use in the puzzle's stored progress.
  virtual void recordToolUse(VirtualItemType itemType) {}
};

class LevelPlay {
 public:
  enum FailMode { kFailModeTimeUp = 0, kFailModeBomb = 1 };

  // Match sounds by combo count (min(combo, 7)), and the other sounds a match may play.
  static constexpr Sounds::EffectType kMatchSounds[8] = {
      Sounds::kMatchSingle, Sounds::kCombo1, Sounds::kCombo2, Sounds::kCombo3,
      Sounds::kCombo4,      Sounds::kCombo5, Sounds::kCombo6, Sounds::kCombo7};
  static constexpr Sounds::EffectType kToolMatchSound = Sounds::kHammer;
  static constexpr int kNoSound = -1;
  static constexpr int kMiniEventSound = -2;

  static constexpr float kMatchDelayCovered = 0.2f;
  static constexpr float kComboWindow = 4.f;
  static constexpr float kShakeTime = 0.58f;

  struct Options {
    int playQuestionSwitch = 0;   // the remote value "play_question_switch"
    int tutorialGlobalIndex = -1; // 0 only on the very first tutorial level: no clock
    bool miniEventPresent = false;
  };

  // services may be none: every tool is then in stock.
  LevelPlay(GameState* state, RandomSource& rng, PlayListener* listener = nullptr, PlayServices* services = nullptr);
  LevelPlay(GameState* state, RandomSource& rng, PlayListener* listener, PlayServices* services, Options options);

  // Lays out the level (one face per cell, index x + cols x y, faces of 1 or more make tiles),
  // starts the automatic shuffle when fewer than two pairs can be matched, and places the tile
  // tools.
  void start(const std::vector<int>& faces);

  // ---- Input, as the board scene receives it. A touch-swallowing layer takes every touch and
  // button press while the board animates; these return without effect then.
  bool touchesBlocked() const { return shield_ || blockers_ > 0; }
  // A touch that ended on this tile (the scene finds the tile under the finger).
  void tapTile(int tile);
  void tapCell(const IVec2& cell);
  void pressHint();
  void pressRefresh();
  void pressWand();
  // One frame: the per-frame update (while it runs) and every step that has come due.
  void advance(float dt);

  // ---- The board scene's operations.
  void checkTouchedTile(int tile);
  void onTileMatched(int t1, int t2, bool byTool, bool allowMove);
  int calculateScore(const ConnectPath& path) const { return path.getPathLength() + 1; }
  bool checkResolvable() { return board_.checkResolvable(); }
  void refreshInUnresolvable();
  void runRefreshTilesAnim(float delay);
  void changeTileTypes();
  void doMove();
  void moveFinished() { moving_ = false; }
  void createTileTools();
  bool createBomb(int seconds);
  bool createClear();
  bool createSecret();
  void onHintClick();
  void showHint();
  void dismissHint(float delay);
  void onRefreshClick();
  void onWandClick();
  void showWand();
  void showFail();
  void revive();
  void bombRevive();
  // The pause menu or a tool offer: the per-frame update stops; it comes back when the dialog
  // leaves, if the clock had started.
  void pause();
  void resume();
  void showTimeBonus(std::function<void()> done);
  void showGameOver();
  int getFinishProgress() const { return state_->getProgress(); }
  // Stars that fly off the timer bar at a win: one per 0.08 of the time left (whole seconds).
  static int flyingStarCount(float timeLeft, int time);

  // ---- State.
  Board& board() { return board_; }
  const Board& board() const { return board_; }
  GameState& state() { return *state_; }
  const GameState& state() const { return *state_; }
  const LevelTimer& timer() const { return timer_; }
  const StepQueue& steps() const { return steps_; }
  double now() const { return now_; }
  int selected() const { return selected_; }
  bool isGameOver() const { return gameOver_; }
  bool isMoving() const { return moving_; }
  bool isUpdateRunning() const { return updateRunning_; }
  bool isClockStarted() const { return clockStarted_; }
  bool isWandActive() const { return wandActive_; }
  // The level was won (the board cleared) and its result shown.
  bool isLevelComplete() const { return levelComplete_; }
  // Won: over with no tile left.
  bool isWon() const { return gameOver_ && state_->tilesLeft == 0; }
  int comboCount() const { return comboCount_; }
  float comboTimer() const { return comboTimer_; }
  int litStars() const { return litStars_; }
  // The stars the level was finished with; -1 until then.
  int finalStars() const { return finalStars_; }
  float barPercent() const { return barPercent_; }
  const std::vector<int>& bombs() const { return bombs_; }
  TilePair hint() const { return hint_; }
  int bombsRegenerated() const { return bombsRegenerated_; }
  int rocketsRegenerated() const { return rocketsRegenerated_; }
  // Whether the wand has nothing to do (no bombs in this level, or none left).
  bool wandHasNothingToDo() const { return !state_->getBombConfig().enable || bombs_.empty(); }

 private:
  void update(float dt);
  void matchTiles(const ConnectPath& path, int tapped);
  void dismissTile(int id);
  void onBombCleared();
  void onClearCleared(int clearTile);
  void onToolTrigerred(int bombTile);
  void onBomb();
  void fail(int mode);
  void clearHint();
  void select(int id);
  void deselect(int id);
  void runBar(float wait, float duration);
  void checkWandToolState();
  void showBuyVirtualItemDialog(VirtualItemType itemType);
  bool useItem(VirtualItemType itemType);

  engine::RefPtr<GameState> state_;
  RandomSource& rng_;
  PlayListener* listener_;
  PlayServices* services_;
  Options options_;
  Board board_;
  LevelTimer timer_;
  StepQueue steps_;
  double now_ = 0;

  bool updateRunning_ = false;
  bool gameOver_ = false;
  bool clockStarted_ = false;
  bool moving_ = false;
  bool shield_ = false;
  int blockers_ = 0;
  bool wandActive_ = false;
  bool wandTipPending_ = true;
  bool levelComplete_ = false;
  int selected_ = -1;
  int comboCount_ = 0;
  float comboTimer_ = 0;
  int litStars_ = 3;
  int finalStars_ = -1;
  float barPercent_ = 0;
  int bombsRegenerated_ = 0;
  int rocketsRegenerated_ = 0;
  IVec2 lastMatched_[2];
  MoveDir moveDir_ = MoveDir::None;
  std::vector<int> bombs_;
  TilePair hint_;
};
