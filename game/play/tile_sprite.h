#pragma once
// One tile on the board: the active tile skin's background with the face on top, its face
// number and cell, and every animation a single tile plays (selection, glow, hint pulse, click
// bounce, cannot-match shake, the curved move after a shuffle, the shrink at a match). The board
// scene decides when each runs; the rules live in the model (level_play.h).
#include <functional>

#include "engine/render/sprite.h"
#include "game/play/path_finder.h"

namespace engine {
class ClippingNode;
}

class TileSprite : public engine::Sprite {
 public:
  using engine::Sprite::init;

  // The tile art is drawn for a cell of this many units; a tile at rest is cellSize / kArtSize.
  static constexpr float kArtSize = 173.f;
  static constexpr int kHintTag = 1;

  std::string typeName() const override { return "TileSprite"; }

  // Fails when the active tile skin has no background frame.
  virtual bool init(int type, const IVec2& cell, float cellSize);
  virtual bool init(int type, float cellSize);

  void setType(int type);
  int getType() const { return type; }
  // The face compared in pair tests: 0 once the removal has begun.
  int face() const { return dismissed ? 0 : type; }

  virtual void setGlow(bool on);
  // clicked: the tile was just tapped (the click bounce plays unless it hints).
  virtual void showSelectedAnimation(engine::Node* scene, bool clicked);
  void dismissSelectedAnimation();
  void showClickAnimation();
  void shake();
  void stopShake();
  void showHintAnimation();
  void stopHintAnimation(float duration);
  // Stops every action and swings to the target along a curve towards the screen's middle.
  void moveTo(const engine::Vec2& target);
  // Shrinks after delay, calls done, and leaves its parent 1.0 s after the delay. A second call
  // with a delay not longer than the first changes nothing.
  void dismiss(float delay, std::function<void()> done);

  // The face flips once about its vertical axis (the change tool's new faces).
  void showChangeAnimation();
  // Moves every node riding on the tile (its tool nodes) onto `to` as it is, actions running.
  void handOverAttachments(TileSprite* to);

  bool hasSelection() const { return selection_ != nullptr; }
  engine::Sprite* faceSprite() const { return face_; }

  int type = 0;
  IVec2 cell;
  bool matched = false;
  float baseScale = 1;
  float cellSize = 0;
  bool hinting = false;
  bool dismissed = false;
  float dismissDelay = 0;
  bool shaking = false;

 private:
  engine::Sprite* face_ = nullptr;       // child
  engine::Sprite* glow_ = nullptr;       // child, made on first use
  engine::ClippingNode* selection_ = nullptr;  // child while selected
};
