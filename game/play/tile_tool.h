#pragma once
// The small nodes that ride on a tile and show its tile tool: the bomb with its countdown ring
// and warning light, the rocket that bobs, and the secret cover over the face. They are pictures
// only: the countdown, the firing and what a tool does to the board are the model's
// (board.h BombClock, level_play.h); the board scene hands each bomb its clock every frame.
#include "engine/render/sprite.h"

namespace engine {
class ProgressTimer;
}
struct BombClock;
class TileTool;

// Told by a bomb or rocket whose tile is being removed, and by a bomb that fires.
class TileToolListener {
 public:
  virtual ~TileToolListener() = default;
  virtual void onToolTrigerred(TileTool* tool) {}
  virtual void onToolDismissed(TileTool* tool) {}
};

class TileTool : public engine::Sprite {
 public:
  using engine::Sprite::init;
  std::string typeName() const override { return "TileTool"; }

  // A tool shown by one picture (a sprite frame of that name, else the image file); false
  // without it.
  virtual bool init(const std::string& picture);
  // The tool's tile is being removed.
  virtual void dismiss() {}
  // The tool fires.
  virtual void trigger() {}

  void setListener(TileToolListener* listener) { listener_ = listener; }
  TileToolListener* getListener() const { return listener_; }

 protected:
  TileToolListener* listener_ = nullptr;  // not owned
};

class Bomb : public TileTool {
 public:
  using TileTool::init;
  std::string typeName() const override { return "Bomb"; }

  // A plain node of size x size anchored at its bottom-right corner, with the ring and the
  // pulsing icon; false when the ring's picture cannot be had.
  virtual bool init(int size);
  void dismiss() override;
  // Once: tells the listener, or without one fades out and leaves.
  void trigger() override;
  // Shows the clock as it stands: the ring fills as the time runs out, and the warning light
  // blinks once the clock has warned.
  void show(const BombClock& clock);

  bool isTriggered() const { return triggered_; }
  engine::ProgressTimer* ring() const { return ring_; }
  engine::Sprite* warningLight() const { return warningLight_; }

 private:
  engine::ProgressTimer* ring_ = nullptr;  // children
  engine::Sprite* icon_ = nullptr;
  engine::Sprite* warningLight_ = nullptr;
  bool triggered_ = false;
};

// The rocket: when its tile is matched one more pair leaves the board.
class Clear : public TileTool {
 public:
  using TileTool::init;
  std::string typeName() const override { return "Clear"; }
  bool init() override;
  void dismiss() override;
};

// The cover that hides the tile's face until the tile is chosen or hinted.
class Secret : public TileTool {
 public:
  using TileTool::init;
  std::string typeName() const override { return "Secret"; }
  bool init() override;
};
