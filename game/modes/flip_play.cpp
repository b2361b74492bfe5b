/*
 * Runs the game as a small state machine on its own clock, now_. Input changes tiles at once and
 * queues the delayed results in steps_; advance moves the clock, checks for a time-out and then
 * runs the steps that are due. The owner calls enter once before play, and the listener hears of
 * each visible change as it happens. Phase decides what a tap means and whether game time runs.
 */
#include "game/modes/flip_play.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/log.h"

namespace {
// Stands in for a missing listener; its empty defaults let the calls below go without a null
// check.
FlipListener g_silent;
}  // namespace

FlipPlay::FlipPlay(FlipGameState* state, FlipListener* listener, PlayServices* services)
    : state_(state), listener_(listener ? listener : &g_silent), services_(services) {
  if (!state) {
    engine::log("[Flip] play without a state: an empty board");
    return;
  }
  tiles_.resize(state->tiles.size());
  for (size_t i = 0; i < tiles_.size(); ++i) {
    tiles_[i].face = state->tiles[i];
    // A face of 0 or less marks an empty cell, which cannot be tapped or turned.
    tiles_[i].onBoard = state->tiles[i] > 0;
  }
}

// Tiles begin with up set, so no turn is reported here.
void FlipPlay::enter() {
  if (!state_) return;
  phase_ = Phase::Memorise;
  phaseElapsed_ = 0;
  listener_->onPhaseCountdown(static_cast<int>(kMemoriseSeconds), false);
  scheduleTick();
}

// Turning a tile to the side it already shows does nothing. The seen mark is set before the
// listener is called, so the tile gets its new cover on this very turn.
void FlipPlay::turn(int cell, bool up, bool keepMark) {
  Tile& t = tiles_[static_cast<size_t>(cell)];
  if (t.up == up) return;
  t.up = up;
  if (!up && !keepMark) t.known = true;
  listener_->onTileTurned(cell, up, t.known);
}

// The end of a face-up phase: every tile down, a tile not yet seen in play keeps its cover.
void FlipPlay::allDown() {
  for (size_t i = 0; i < tiles_.size(); ++i)
    if (tiles_[i].onBoard) turn(static_cast<int>(i), false, true);
}

void FlipPlay::scheduleTick() {
  // A queued tick keeps the number it was made with. Pausing or leaving the phase raises the
  // counter, and an older tick then does nothing.
  const int generation = ++tickGeneration_;
  steps_.schedule("flip_time", now_, kPhaseTick, [this, generation] {
    if (generation == tickGeneration_) onTick();
  });
}

void FlipPlay::onTick() {
  phaseElapsed_ += kPhaseTick;
  if (phase_ == Phase::Memorise) {
    // Each number lasts two ticks: 0.5 s still shows 10, 1.0 s shows 9 and 10.0 s shows 0. Play
    // starts by itself on the tick at 10.5 s.
    if (phaseElapsed_ <= kMemoriseSeconds) {
      listener_->onPhaseCountdown(static_cast<int>(kMemoriseSeconds) - static_cast<int>(phaseElapsed_), false);
      scheduleTick();
    } else {
      startPlay();
    }
  } else if (phase_ == Phase::Hint) {
    if (phaseElapsed_ <= kHintSeconds) {
      listener_->onPhaseCountdown(static_cast<int>(kHintSeconds) - static_cast<int>(phaseElapsed_), true);
      scheduleTick();
    } else {
      endHint();
    }
  }
}

void FlipPlay::startPlay() {
  ++tickGeneration_;
  phaseElapsed_ = 0;
  phase_ = Phase::Playing;
  state_->start();
  allDown();
  listener_->onFaceUpPhaseEnded();
}

// The state was started when the memorise phase ended, so a hint's end only turns the tiles down
// and lets play go on.
void FlipPlay::endHint() {
  ++tickGeneration_;
  phase_ = Phase::Playing;
  allDown();
  listener_->onFaceUpPhaseEnded();
}

void FlipPlay::tap(int cell) {
  if (!state_ || isGameOver() || paused_) return;
  if (phase_ == Phase::Memorise) {
    startPlay();
    return;
  }
  if (phase_ == Phase::Hint) {
    endHint();
    return;
  }
  if (!validCell(cell) || !tiles_[static_cast<size_t>(cell)].onBoard) return;
  checkTouchedTile(cell);
}

void FlipPlay::checkTouchedTile(int cell) {
  Tile& t = tiles_[static_cast<size_t>(cell)];
  if (t.busy) return;
  // A second tap on the first tile takes the choice back and counts the tile as seen.
  if (cell == first_) {
    first_ = -1;
    turn(cell, false, false);
    return;
  }
  if (first_ < 0) {
    // A new first tap turns a shown unequal pair back at once.
    first_ = cell;
    // The tapped tile may belong to the unequal pair still showing. It leaves the list first, or
    // the loop below would turn it straight back down.
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), cell), waiting_.end());
    turn(cell, true, false);
    for (int w : waiting_) turn(w, false, false);
    waiting_.clear();
    return;
  }
  const int first = first_;
  // Cleared before the comparison, so the next tap begins a new pair while this one waits for its
  // delay.
  first_ = -1;
  if (t.face == tiles_[static_cast<size_t>(first)].face) {
    // Busy tiles ignore taps until onTileMatched takes them off the board.
    t.busy = true;
    tiles_[static_cast<size_t>(first)].busy = true;
    turn(cell, true, false);
    listener_->onPairChosen(first, cell);
    // Once the last pair is chosen the game is won: the clock can no longer run out.
    const bool rest = std::any_of(tiles_.begin(), tiles_.end(), [](const Tile& x) { return x.onBoard && !x.busy; });
    if (!rest) phase_ = Phase::Won;
    // The cell is part of the key so that two pairs chosen within 0.3 s have a step each.
    char key[32];
    std::snprintf(key, sizeof key, "match_tiles_%d", cell);
    steps_.schedule(key, now_, kMatchDelay, [this, first, cell] { onTileMatched(first, cell); });
  } else {
    // Nothing is lost by overwriting the list: the first tap of this pair has emptied it.
    waiting_ = {cell, first};
    turn(cell, true, false);
    steps_.schedule("flip_error_tiles", now_, kMismatchDelay, [this] { turnBackWaiting(); });
  }
}

void FlipPlay::turnBackWaiting() {
  for (int w : waiting_) turn(w, false, false);
  waiting_.clear();
}

// Points use the combo before this match: 4, 6, 8, 10, then 12 from the fifth match on. The
// percentage is taken now but shown 1.2 s later, so quick matches move the bar in separate steps.
void FlipPlay::onTileMatched(int a, int b) {
  const int before = combo_;
  const int points = pointsFor(before);
  state_->updateScore(points);
  listener_->onPairMatched(a, b, points, before);
  const float percent = state_->getScorePercent();
  steps_.after(now_, kScoreDelay, [this, percent] { showBar(percent); });
  combo_ += 1;
  sinceLastMatch_ = 0;
  for (int c : {a, b}) {
    Tile& t = tiles_[static_cast<size_t>(c)];
    t.onBoard = false;
    t.busy = false;
  }
  state_->tilesLeft -= 2;
  state_->matches += 1;
  if (state_->tilesLeft <= 0) {
    state_->tilesLeft = 0;
    winSequence();
  }
}

void FlipPlay::showBar(float percent) {
  // The bar and its stars never go back, even if a smaller percentage arrives late.
  barPercent_ = std::max(barPercent_, percent);
  listener_->onScoreBar(barPercent_);
  const int n = state_->getStars(barPercent_);
  if (n > starsShown_) listener_->onStarsLit(starsShown_, n);
  starsShown_ = std::max(starsShown_, n);
}

void FlipPlay::winSequence() {
  phase_ = Phase::Won;
  listener_->onBoardCleared();
  // Read from the bar, which the last match has not reached yet; it only sets the pause after the
  // bonus.
  const int starsNow = state_->getStars(barPercent_);
  steps_.after(now_, kTimeBonusDelay, [this, starsNow] {
    // Each whole second left is worth a point: 42.7 s gives 42. The clock has stood still since
    // the last pair was chosen.
    const int bonus = std::max(0, static_cast<int>(state_->timeLeft));
    state_->updateScore(bonus);
    listener_->onTimeBonus(bonus);
    showBar(state_->getScorePercent());
    steps_.after(now_, starsNow == 3 ? 0.7f : 0.9f, [this] {
      listener_->onStarLight(starsShown_);
      // The daily first win, when due, comes between here and the level-complete dialog.
      steps_.after(now_, kGameOverDelay, [this] { listener_->onGameWon(starsShown_); });
    });
  });
}

void FlipPlay::timeUp() {
  phase_ = Phase::TimedOut;
  state_->timeLeft = 0;
  first_ = -1;
  listener_->onTimedOut();
}

void FlipPlay::revive() {
  if (phase_ != Phase::TimedOut) {
    engine::log("[Flip] revive outside a time-out is ignored");
    return;
  }
  phase_ = Phase::Playing;
  // The combo survives the time-out, and its six seconds start afresh.
  sinceLastMatch_ = 0;
  state_->revive(true);
  listener_->onRevived();
}

void FlipPlay::pressHint() {
  if (!state_ || phase_ != Phase::Playing || paused_) return;
  if (services_ && !services_->useItem(kHints)) {
    listener_->onBuyTool(kHints);
    pause();
    return;
  }
  state_->hintCount += 1;
  if (services_) services_->recordToolUse(kHints);
  // The hint turns every tile up and its end turns them all down, so an open choice or a waiting
  // pair is dropped. A turn-back still queued then finds an empty list.
  first_ = -1;
  waiting_.clear();
  for (size_t i = 0; i < tiles_.size(); ++i)
    if (tiles_[i].onBoard) turn(static_cast<int>(i), true, false);
  phase_ = Phase::Hint;
  phaseElapsed_ = 0;
  listener_->onHintShown();
  listener_->onPhaseCountdown(static_cast<int>(kHintSeconds), true);
  scheduleTick();
}

void FlipPlay::pause() {
  if (paused_) return;
  paused_ = true;
  // The elapsed phase time is kept; resume only starts a new half-second tick.
  ++tickGeneration_;
}

void FlipPlay::resume() {
  if (!paused_) return;
  paused_ = false;
  if (phase_ == Phase::Memorise || phase_ == Phase::Hint) scheduleTick();
}

void FlipPlay::advance(float dt) {
  // Negative time is refused so that now_ cannot run backwards past queued steps.
  if (!state_ || dt < 0) return;
  now_ += dt;
  if (phase_ == Phase::Playing && !paused_) {
    state_->elapsed += dt;
    sinceLastMatch_ += dt;
    state_->updateTimer(dt);
    if (state_->timeLeft <= 0) {
      timeUp();
    } else if (combo_ >= 1 && sinceLastMatch_ >= kComboTimeout) {
      combo_ = 0;
      sinceLastMatch_ = 0;
    }
  }
  // Steps run in every phase and during a pause, which lets chosen pairs leave and the win
  // sequence finish.
  steps_.run(now_);
}
