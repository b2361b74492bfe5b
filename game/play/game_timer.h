#pragma once
// The level's countdown bar with the clock riding on its end. The countdown itself is the
// model's LevelTimer (level_timer.h), which the play loop advances; this node shows it each
// frame: the bar's share, the clock's place, the low-time shake, the refill of a revive and the
// run-down at a win.
#include "framework/ui/widgets/progress_widgets.h"
#include "game/play/level_timer.h"

class GameTimer : public zorva::ZorvaProgressTimer {
 public:
  using zorva::ZorvaProgressTimer::init;
  std::string typeName() const override { return "GameTimer"; }

  // False when the bar picture "game/process_timer.png" cannot be had.
  virtual bool init(int seconds);
  // Shows the timer as it stands after this frame; the shake starts with the model's.
  virtual void updateProgress(const LevelTimer& timer);
  // Full bar, clock upright.
  void revive();
  // After onGameOver at a win: the bar empties in runDown seconds, from 1.3 s on.
  void onWin(float runDown);
  // Shake stopped, clock turned back upright.
  void onGameOver();

  engine::Sprite* clockIcon() const { return clockIcon_; }
  bool isShaking() const { return shaking_; }

 private:
  float barWidth() const;
  void placeClock(float ratio);

  engine::Sprite* clockIcon_ = nullptr;  // child
  bool shaking_ = false;
};
