#pragma once
// The play loop of one memory flip game without its pictures: the ten-second memorise phase,
// taps that turn tiles, the match and mismatch rules, the combo and its points, the hint tool,
// pausing, the clock with its time-out and revive, and the win with its time bonus and stars.
// The flip scene owns one, forwards taps and frame times to it and shows what its listener is
// told; tests, the benchmark and game-sim drive it directly. Time moves only by advance(), and
// the deal is the state's, so a game replays from a seed and a list of taps.
#include <vector>

#include "engine/base/ref.h"
#include "game/modes/flip_game_state.h"
#include "game/play/level_play.h"

// What the flip scene shows. Every call has an empty default.
class FlipListener {
 public:
  virtual ~FlipListener() = default;
  // A tile turns; known selects the cover of a tile already seen in play.
  virtual void onTileTurned(int cell, bool up, bool known) {}
  // The phase label's number: seconds left of the memorise phase or of a hint.
  virtual void onPhaseCountdown(int seconds, bool hint) {}
  // Every tile went face down: play (re)starts, the hint tool is usable.
  virtual void onFaceUpPhaseEnded() {}
  virtual void onHintShown() {}
  // A pair was chosen and leaves the board after the match delay.
  virtual void onPairChosen(int first, int second) {}
  // The pair leaves the board; comboBefore selects the sound, the burst and the combo word.
  virtual void onPairMatched(int first, int second, int points, int comboBefore) {}
  // The score bar reaches this percentage (1.2 s after a match, and with the time bonus).
  virtual void onScoreBar(float percent) {}
  virtual void onStarsLit(int from, int to) {}
  virtual void onBoardCleared() {}
  virtual void onTimeBonus(int seconds) {}
  virtual void onStarLight(int stars) {}
  // The win sequence is over: the daily first win and then the level-complete dialog follow.
  virtual void onGameWon(int stars) {}
  virtual void onTimedOut() {}
  virtual void onRevived() {}
  // The hint was pressed with none in stock: the offer opens and the clock stands still.
  virtual void onBuyTool(VirtualItemType itemType) {}
};

class FlipPlay {
 public:
  static constexpr float kMemoriseSeconds = 10.f;
  static constexpr float kHintSeconds = 5.f;
  static constexpr float kComboTimeout = 6.f;
  static constexpr float kPhaseTick = 0.5f;
  static constexpr float kMatchDelay = 0.3f;
  static constexpr float kMismatchDelay = 1.f;
  static constexpr float kScoreDelay = 1.2f;
  static constexpr float kTimeBonusDelay = 1.8f;
  static constexpr float kGameOverDelay = 0.65f;

  enum class Phase { Memorise, Playing, Hint, Won, TimedOut };

  // services may be none: every hint is then in stock.
  FlipPlay(FlipGameState* state, FlipListener* listener = nullptr, PlayServices* services = nullptr);

  // Starts the memorise phase: every tile face up, the clock still.
  void enter();

  // ---- Input. A tap in the board zone: cell is the tile under the finger, -1 for none (it
  // still starts the game early or ends a hint).
  void tap(int cell);
  void pressHint();
  // The pause menu or the buy offer opened or closed: the clock, the combo and a face-up
  // countdown stand still in between; pending turns and removals go on.
  void pause();
  void resume();
  // From the revive countdown after a time-out: the full game length again.
  void revive();
  void advance(float dt);

  // ---- What the scene reads.
  Phase phase() const { return phase_; }
  bool isGameOver() const { return phase_ == Phase::Won || phase_ == Phase::TimedOut; }
  bool isWon() const { return phase_ == Phase::Won; }
  bool started() const { return phase_ != Phase::Memorise; }
  bool paused() const { return paused_; }
  int combo() const { return combo_; }
  float barPercent() const { return barPercent_; }
  int starsShown() const { return starsShown_; }
  int cols() const { return state_->cols; }
  int rows() const { return state_->rows; }
  int face(int cell) const { return tiles_[static_cast<size_t>(cell)].face; }
  bool isUp(int cell) const { return tiles_[static_cast<size_t>(cell)].up; }
  bool isKnown(int cell) const { return tiles_[static_cast<size_t>(cell)].known; }
  // Still on the board (a chosen pair stays until it is removed).
  bool isOnBoard(int cell) const { return tiles_[static_cast<size_t>(cell)].onBoard; }
  bool isBusy(int cell) const { return tiles_[static_cast<size_t>(cell)].busy; }
  int firstTile() const { return first_; }
  FlipGameState* state() const { return state_.get(); }
  static int pointsFor(int combo) { return combo > 4 ? 12 : 4 + 2 * combo; }

 private:
  struct Tile {
    int face = 0;
    bool up = true;
    bool known = false;
    bool onBoard = true;
    bool busy = false;
  };

  bool validCell(int cell) const { return cell >= 0 && cell < static_cast<int>(tiles_.size()); }
  void turn(int cell, bool up, bool keepMark);
  void allDown();
  void startPlay();
  void endHint();
  void scheduleTick();
  void onTick();
  void checkTouchedTile(int cell);
  void turnBackWaiting();
  void onTileMatched(int a, int b);
  void showBar(float percent);
  void winSequence();
  void timeUp();

  engine::RefPtr<FlipGameState> state_;
  FlipListener* listener_;
  PlayServices* services_;
  std::vector<Tile> tiles_;
  StepQueue steps_;
  double now_ = 0;
  Phase phase_ = Phase::Memorise;
  bool paused_ = false;
  bool finalPairChosen_ = false;
  float phaseElapsed_ = 0;
  float sinceLastMatch_ = 0;
  int combo_ = 0;
  int first_ = -1;
  std::vector<int> waiting_;
  float barPercent_ = 0;
  int starsShown_ = 0;
  int tickGeneration_ = 0;
};
