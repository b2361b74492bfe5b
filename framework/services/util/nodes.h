#pragma once
// Scene-graph helpers that use labels, sprite frames and actions: sprites of image references,
// fitting a label into a box, moving a node to another parent, frame animations from the
// sprite-frame cache, and the ready-made flutter, shake and screen-shake actions.
#include <string>

#include "engine/math/geometry.h"

namespace engine {
class FrameAnimation;
class Label;
class NineSliceSprite;
class Node;
class Repeat;
class Sprite;
}  // namespace engine

namespace zorva {

// A sprite of an image reference: the sprite frame of that name when the sprite-frame cache
// has one, else the image file. Autoreleased; null (logged by the texture cache) when neither
// can be had.
engine::Sprite* makeSpriteFromImage(const std::string& image);
engine::NineSliceSprite* makeNineSliceFromImage(const std::string& image, const engine::Rect& capInsets);

// The tag of the running scene's screen-shake action.
constexpr int kShakeScreenTag = 28;
// The repeat count of the flutter and shake actions: the largest signed 32-bit count, long
// enough to look endless while staying a finite repeat.
constexpr unsigned kRepeatAlmostForever = 2147483647u;

// Wraps the label at the box's width, then lowers its font size 2 at a time, not below
// minFontSize, while it is too wide or too tall (a TrueType label's line height follows the
// size); when it still does not fit, scales it down to fit. A label that fits keeps its font
// size and scale.
void scaleToFit(engine::Label* label, const engine::Size& size, float minFontSize);

// Moves the node under the new parent and keeps it where it is on screen: its actions go on
// running, and its position is converted into the space of the node it ends up in (for a
// parent that puts its children into an inner container, that container). A node without a
// parent is only added.
void resetParent(engine::Node* node, engine::Node* parent);

// The sprite frames named by the pattern filled with each number from `from` to `to`
// inclusive, in that order, `delay` seconds each. The pattern takes one integer conversion
// ("coin_%d.png", "%02d.png"); it may come from a layout file, so it is substituted through the
// checked formatter, never handed to printf. Names the sprite-frame cache does not know are
// left out and logged in one line, as is a pattern that does not fit; `to` < `from` gives no
// frames. Autoreleased.
engine::FrameAnimation* createAnimation(const std::string& pattern, int from, int to, float delay);

// A move by offset over `duration`, then back by the same, repeated kRepeatAlmostForever times.
engine::Repeat* flutterAction(float duration, const engine::Vec2& offset);
// A rotation by `angle` degrees over `duration`, then back, repeated kRepeatAlmostForever times.
engine::Repeat* shakeAction(float duration, float angle);

// Shakes the running scene: after `delay` seconds, `times` rounds of a move by -offset over
// 0.03 s, by 2 x offset over 0.06 s and by -offset over 0.03 s, as the action tagged
// kShakeScreenTag. A shake still under way is stopped first and the scene put back at (0, 0).
// Without a running scene nothing happens.
void shakeScreen(float delay, int times, const engine::Vec2& offset);

}  // namespace zorva
