#pragma once
// game-sim's new player on the tutorial levels: it follows the lesson's hand (the path lesson's
// pairs, the tool lesson's button), taps what the lesson asks, waits out its explanations, and
// prints the lesson's texts. Where no lesson holds it, the board bot plays on.
#include <functional>
#include <set>
#include <string>

#include "engine/math/geometry.h"

class GameScene;

class TutorialBot {
 public:
  using TapAt = std::function<void(const engine::Vec2&)>;
  // One frame of a level whose scene is ready for a tap: answers true when the lesson took the
  // frame (it tapped or waits), false when the board bot may play.
  bool step(GameScene* scene, double now, float secondsPerPair, const TapAt& tap);
  // A new level: the texts of its lessons are printed again.
  void reset() {
    printed_.clear();
    nextTap_ = 0;
  }

 private:
  void say(int level, const std::string& text);

  std::set<std::string> printed_;
  double nextTap_ = 0;
};
