#pragma once
// Two message bubbles: a hint box that fades in, stays two seconds and removes itself (at most
// one on screen), and a name bubble with an arrow pointing at a node, which fades out at the
// next touch anywhere.
#include <string>

#include "engine/base/ref.h"
#include "engine/math/geometry.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/ui/widget.h"

namespace engine {
class Label;
class Sprite;
class TouchListener;
}  // namespace engine

namespace zorva {

class ToolTip : public engine::ui::Widget {
 public:
  // The tooltip on screen, if any.
  static ToolTip* _currentToolTip;

  // With a tooltip on screen answers it and does nothing else. Otherwise makes one on parent
  // (the running scene when null), records it as the current one and places it at position.
  // Null when there is nowhere to show it or the background cannot be made.
  static ToolTip* show(const std::string& background, const std::string& text, const engine::Vec2& position,
                       const engine::Vec2& labelOffset, engine::Node* parent);

  ~ToolTip() override;
  // The content, laid out, fully transparent, then the enter animation.
  virtual bool init(const std::string& background, const std::string& text, const engine::Vec2& labelOffset);
  std::string typeName() const override { return "ToolTip"; }

  // Raises the background's height to at least h and lays out again.
  void setMinHeight(float h);

  // Background centred, label at the centre plus the label offset.
  virtual void updateLayout();
  // Background (9-slice of the image: sprite frame, else file) and the wrapped bold label; the
  // background and this tooltip are sized around the text.
  virtual bool makeContent();
  // Fade in over 0.3 s, wait `seconds`, fade out over 0.3 s, removed.
  virtual void showEnterAnimation(float seconds);
  void onExit() override;

  engine::NineSliceSprite* getBackground() const { return bg_; }
  engine::Label* getLabel() const { return label_; }

 private:
  std::string bgName_;
  std::string text_;
  engine::Vec2 labelOffset_;
  engine::NineSliceSprite* bg_ = nullptr;  // children
  engine::Label* label_ = nullptr;
};

}  // namespace zorva

namespace kdui {

class TextBubble : public engine::NineSliceSprite {
 public:
  static constexpr const char* kBubbleFrame = "kdui/widget/bubble_name.png";
  static constexpr const char* kArrowFrame = "kdui/widget/bubble_name_arrow.png";

  ~TextBubble() override;
  // The bubble picture, a bold white label of the text at fontSize and the arrow; false when a
  // picture is missing.
  virtual bool init(const std::string& text, float fontSize);
  std::string typeName() const override { return "TextBubble"; }

  // 0: no limit. The label wraps at the maximum less the side paddings.
  void setMaxWidth(float w);
  // Adds the bubble to the target's scene at z 1000 above (or left of) the target and fades it
  // in; nothing when the target is in no scene.
  void showOnTop(engine::Node* target);
  void showOnLeft(engine::Node* target);

  void onEnter() override;
  void onExit() override;

  engine::Label* getLabel() const { return label_; }
  engine::Sprite* getArrow() const { return arrow_; }
  bool isDismissed() const { return dismissed_; }

 private:
  void layout();
  // Puts the bubble's lower-left corner at `lowerLeft` (world) in the scene and fades it in.
  void showAt(engine::Scene* scene, engine::Vec2 lowerLeft);
  // The first touch anywhere fades the bubble out; the touch goes on to others.
  bool onTouchBegan();

  engine::Label* label_ = nullptr;   // children
  engine::Sprite* arrow_ = nullptr;
  engine::RefPtr<engine::TouchListener> listener_;
  float maxWidth_ = 0;
  float paddingLeft_ = 24, paddingTop_ = 14, paddingRight_ = 24, paddingBottom_ = 14;
  bool dismissed_ = false;
};

}  // namespace kdui
