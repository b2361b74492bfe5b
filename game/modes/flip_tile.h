#pragma once
// The card of the memory flip mode: a square sprite showing a tile face or, turned down, a cover
// that tells whether the tile was already seen in play. It turns with a short squeeze, can switch
// at once, and shrinks away when its pair is matched. The art is drawn for a 173-unit tile.
#include <functional>
#include <string>
#include <vector>

#include "engine/render/sprite.h"
#include "game/play/puzzle_data.h"

class FlipTile : public engine::Sprite {
 public:
  static constexpr float kArtSize = 173;
  static constexpr float kTurnHalf = 0.08f;

  // The sheets whoever shows tiles holds meanwhile: the board's, and the flip mode's with the
  // body, covers and faces.
  static std::vector<std::string> sheets() { return {"res/game", "res/flip"}; }

  using engine::Sprite::init;
  // False only when the body picture cannot be had.
  virtual bool init(int type, float size);
  virtual bool init(int type, const IVec2& cell, float size);

  // Animated turn. Turning down without keepMark marks the tile as seen; nothing happens when
  // the tile already shows that side.
  void flip(bool up, bool keepMark);
  // Immediate turn; notSeen picks the cover of a tile not yet seen.
  void flipWithoutAnims(bool up, bool notSeen);
  // Shrinks the tile away after delay, then calls done; a second call with a delay no larger
  // than the running one is ignored. The tile leaves its parent 1.0 s after the delay.
  void dismiss(float delay, std::function<void()> done);
  void setType(int type);

  int getType() const { return type; }
  bool isFaceUp() const { return faceUp; }
  bool isKnown() const { return known; }
  bool isDismissing() const { return dismissing; }
  const IVec2& getCell() const { return cell; }
  float getBaseScale() const { return baseScale; }
  // The cover on show while the tile is down, null while it is up.
  engine::Sprite* shownCover() const;

 private:
  void showSide();

  int type = 0;
  float baseScale = 1;
  float dismissDelay = 0;
  float size = 0;
  bool known = false;
  bool dismissing = false;
  bool faceUp = true;
  IVec2 cell{0, 0};
  // The two covers as children over the face; a cover switches by showing the other child
  // rather than by changing frame.
  engine::Sprite* cover = nullptr;
  engine::Sprite* coverKnown = nullptr;
  engine::Sprite* face = nullptr;
};
