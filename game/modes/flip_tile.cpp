/*
 * Builds a tile as one body sprite with the face and two covers as children, and turns it by
 * scaling the whole sprite and switching which cover is visible. The flags faceUp and known are
 * the truth about the tile, and showSide brings the covers into line with them. The face and cover
 * pointers may be null when a picture is missing, so each use tests them.
 */
#include "game/modes/flip_tile.h"

#include <string>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/render/sprite_frame_cache.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/layout/placement.h"

using namespace engine;

namespace {

constexpr const char* kBody = "flip/bg.png";
constexpr const char* kCoverUnknown = "flip/cube_flip_unknown.png";
constexpr const char* kCoverKnown = "flip/cube_flip_know.png";

std::string faceImage(int type) { return "flip_tile/img_" + std::to_string(type) + ".png"; }

void centre(Node* child, Node* parent) {
  const Size s = parent->getContentSize();
  child->setPosition(s.width / 2, s.height / 2);
}

// The body from the loaded sheets when they hold it, else from its image file.
bool initBody(Sprite* s) {
  if (SpriteFrameCache::getInstance()->findFrame(kBody)) return s->initWithSpriteFrameName(kBody);
  return s->initWithFile(kBody);
}

}  // namespace

bool FlipTile::init(int t, const IVec2& c, float side) {
  cell = c;
  return init(t, side);
}

bool FlipTile::init(int t, float side) {
  type = t;
  if (!initBody(this)) return false;
  face = zorva::makeSpriteFromImage(faceImage(type));
  if (face) {
    centre(face, this);
    addChild(face, 0);
  }
  faceUp = true;
  setScale(side / kArtSize);
  // Turns squeeze the scale and must come back to this value: a side of 86.5 on the 173-unit art
  // gives 0.5.
  baseScale = getScale();
  setCascadeColorEnabled(true);
  size = side;
  cover = zorva::makeSpriteFromImage(kCoverUnknown);
  coverKnown = zorva::makeSpriteFromImage(kCoverKnown);
  for (Sprite* c : {cover, coverKnown}) {
    if (!c) continue;
    centre(c, this);
    c->setVisible(false);
    // Order 1 puts the covers over the face at order 0, which stays visible underneath; hiding
    // both covers is what shows it.
    addChild(c, 1);
  }
  zorva::enableCascadeOpacityRecursively(this);
  return true;
}

void FlipTile::showSide() {
  if (cover) cover->setVisible(!faceUp && !known);
  if (coverKnown) coverKnown->setVisible(!faceUp && known);
}

Sprite* FlipTile::shownCover() const {
  if (faceUp) return nullptr;
  return known ? coverKnown : cover;
}

void FlipTile::flip(bool up, bool keepMark) {
  if (faceUp == up) return;
  // The state changes at once while the picture follows at mid-turn, so isFaceUp already answers
  // for the new side during the animation. known is set before showSide runs, so the right cover
  // appears.
  faceUp = up;
  if (!up && !keepMark) known = true;
  runAction(Sequence::create(ScaleTo::create(kTurnHalf, 0.f, 0.8f * baseScale), CallFunc::create([this] { showSide(); }),
                             ScaleTo::create(kTurnHalf, baseScale)));
}

void FlipTile::flipWithoutAnims(bool up, bool notSeen) {
  // Overwrites known either way, whereas flip can set it but does not clear it.
  known = !notSeen;
  faceUp = up;
  showSide();
}

void FlipTile::dismiss(float delay, std::function<void()> done) {
  if (dismissing && delay <= dismissDelay) return;
  // A longer second delay starts the dismissal over, and an earlier done that is still waiting is
  // dropped with its actions.
  stopAllActions();
  dismissing = true;
  dismissDelay = delay;
  auto* shrink = Spawn::create(ScaleTo::create(0.15f, 0.f),
                               Sequence::create(DelayTime::create(0.05f), CallFunc::create([this] { setLocalZOrder(1); })));
  runAction(Sequence::create(DelayTime::create(delay), shrink, DelayTime::create(0.1f), CallFunc::create([done] {
                               if (done) done();
                             })));
  // Runs beside the first sequence: with a delay of 0.5, done is called at 0.75 s and the tile
  // leaves at 1.5 s.
  runAction(Sequence::create(DelayTime::create(delay + 0.35f), DelayTime::create(0.65f), RemoveSelf::create()));
}

void FlipTile::setType(int t) {
  type = t;
  if (face) face->removeFromParent();
  face = zorva::makeSpriteFromImage(faceImage(type));
  if (face) {
    centre(face, this);
    // Order 0 keeps the new face under the covers, so a tile that is down does not give it away.
    addChild(face, 0);
  }
}
