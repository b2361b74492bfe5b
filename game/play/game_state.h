#pragma once
// The state of one attempt at one level: clock, score, matches, tiles left, tool use, revives,
// failures, mini-event tiles and when the board moves next. A thin layer over the level's board
// record, which it shares (a lowered face count lives in the record).
#include <functional>

#include "engine/base/ref.h"
#include "game/play/puzzle_data.h"
#include "game/play/random_source.h"

// Score fractions at which the first, second and third star are won.
inline constexpr float kStarThresholds[3] = {0.5f, 0.75f, 1.0f};

class GameState : public engine::Ref {
 public:
  // The record must be loaded; draws (the first board move) come from rng, which must outlive
  // the state.
  GameState(PuzzleData* data, RandomSource* rng);
  ~GameState() override;

  virtual int getCols() const;
  virtual int getRows() const;
  virtual int getMaxTileType() const;
  virtual int getOriginMaxTileType() const;
  virtual int getTime() const;
  virtual int getTotalTileCount() const;
  virtual void setMaxTileType(int n);
  // Refills the clock when asked (a revive after a time-out), then counts the revive.
  virtual void revive(bool refillClock);
  // Score as a percentage of the record's maximum score, at most 100; 0 for a record whose
  // maximum score is 0 (no free stars).
  virtual float getScorePercent() const;
  virtual float getScoreSlot(int i) const;
  // The share of the board cleared, in whole per cent.
  virtual int getProgress() const;

  int getPuzzleId() const { return data->getId(); }
  // Fewer faces after repeated failures: two fewer per failure after the second, never below two
  // thirds of the count as read.
  void reduceTileTypeByRetryCount(int retries);
  void start() { started = true; }
  void restart() { started = false; }
  void updateTimer(float dt);
  void updateScore(int points) { score += points; }
  static int getStars(float percent);
  // The board move due now, if any; advances the move schedule when one is due.
  MoveDir getMove();

  const ToolConfig& getBombConfig() const { return data->bombConfig; }
  const ToolConfig& getClearConfig() const { return data->clearConfig; }
  const ToolConfig& getSecretConfig() const { return data->secretConfig; }
  bool isBarrier(const IVec2& cell) const { return data->isBarrier(cell); }
  void setMiniEventGame(bool on) { miniEventGame = on; }
  void collectMiniEventTile(int n) { miniEventTiles += n; }
  void setMiniEventTile(int n) { miniEventTiles = n; }
  void setTotalEventTileCount(int n) { totalEventTiles = n; }
  void adaptSkin() {}

  // Told when a revive is counted (the player's stored progress keeps its own count).
  std::function<void()> reviveRecorder;

  engine::RefPtr<PuzzleData> data;
  bool miniEventGame = false;
  bool started = false;
  float timeLeft = 0;
  float elapsed = 0;
  int matches = 0;
  int tilesLeft = 0;
  int score = 0;
  int revives = 0;
  int changeCount = 0;
  int refreshCount = 0;
  int hintCount = 0;
  int wandCount = 0;
  int fails = 0;
  int miniEventTiles = 0;
  int totalEventTiles = 0;
  int nextMoveAt = 0;

 private:
  RandomSource* rng_;
};
