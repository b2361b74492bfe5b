#include "game/play/game_state.h"

#include <algorithm>
#include <climits>

GameState::GameState(PuzzleData* record, RandomSource* rng) : data(record), rng_(rng) {
  timeLeft = static_cast<float>(data->time);
  tilesLeft = data->getTileCount();
  nextMoveAt = rng_->between(data->moveStartMin, data->moveStartMax);
}

GameState::~GameState() = default;

int GameState::getCols() const { return data->getCols(); }
int GameState::getRows() const { return data->getRows(); }
int GameState::getMaxTileType() const { return data->typeCnt; }
int GameState::getOriginMaxTileType() const { return data->originTypeCnt; }
int GameState::getTime() const { return data->time; }
int GameState::getTotalTileCount() const { return data->getTileCount(); }
void GameState::setMaxTileType(int n) { data->typeCnt = n; }

void GameState::revive(bool refillClock) {
  if (refillClock) timeLeft = static_cast<float>(data->time);
  if (reviveRecorder) reviveRecorder();
  revives += 1;
}

float GameState::getScorePercent() const {
  if (data->maxScore <= 0) return 0.f;
  return std::min(static_cast<float>(score) * 100.f / static_cast<float>(data->maxScore), 100.f);
}

float GameState::getScoreSlot(int i) const {
  return kStarThresholds[std::clamp(i, 0, 2)];
}

int GameState::getProgress() const {
  const int total = getTotalTileCount();
  if (total <= 0) return 0;
  return static_cast<int>((1.0 - static_cast<double>(tilesLeft) / static_cast<double>(total)) * 100.0);
}

void GameState::reduceTileTypeByRetryCount(int retries) {
  if (retries < 3) return;
  const int o = getOriginMaxTileType();
  const long a = static_cast<long>(o) - 2L * retries + 4;
  const int b = o - o / 3;
  setMaxTileType(static_cast<int>(std::max<long>(a, b)));
}

void GameState::updateTimer(float dt) {
  if (started && timeLeft > 0) timeLeft -= dt;
}

int GameState::getStars(float percent) {
  const float p = percent / 100.f;
  if (p < kStarThresholds[0]) return 0;
  if (p < kStarThresholds[1]) return 1;
  if (p < kStarThresholds[2]) return 2;
  return 3;
}

MoveDir GameState::getMove() {
  if (matches < nextMoveAt) return MoveDir::None;
  const auto& dirs = data->moveDirs;
  if (dirs.empty()) return MoveDir::None;
  const long next = static_cast<long>(matches) + rng_->between(data->moveIntervalMin, data->moveIntervalMax);
  nextMoveAt = static_cast<int>(std::min<long>(next, INT_MAX));
  return dirs[static_cast<size_t>(rng_->between(0, static_cast<int>(dirs.size()) - 1))];
}
