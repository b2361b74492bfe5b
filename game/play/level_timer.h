#pragma once
// The countdown of a level as its timer bar shows it: the time left, the share of the bar, the
// low-time shake below a fifth of the time, the time-up call, the refill of a revive and the
// run-down at a win. The bar keeps its own copy of the time; the play state counts the same
// frames.

class LevelTimer {
 public:
  enum class Tick { Counting, LowTime, TimeUp };

  explicit LevelTimer(int seconds = 0) { reset(seconds); }
  void reset(int seconds);

  // Advances by one frame. TimeUp on every frame once the time is gone (the bar keeps its last
  // share); LowTime on the frame the shake starts.
  Tick updateProgress(float dt);
  // Full time again, shake off, clock upright.
  void revive();
  // The shake stops at the end of a level.
  void onGameOver() { shaking_ = false; }
  // Seconds the bar takes to empty at a win: the fraction of time left, read as a duration.
  float winRunDown() const;

  float remaining() const { return remaining_; }
  float total() const { return total_; }
  float percentage() const { return percentage_; }
  bool shaking() const { return shaking_; }
  // Where the clock rides, as a share of the bar: ratio x (width - 25) + 25.
  float ratio() const { return total_ > 0 ? remaining_ / total_ : 0.f; }

 private:
  float remaining_ = 0;
  float total_ = 0;
  float percentage_ = 100;
  bool shaking_ = false;
};
