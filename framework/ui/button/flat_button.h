#pragma once
// The button of every screen: an optional background (a 9-slice with pressed and disabled
// variants, or a plain colour), an optional icon and an optional label. It lays itself out
// lazily (icon above the label, or beside it, mirrored for right-to-left languages), sizes
// itself to its content unless given a size, shows a pressed look while touched, plays the
// click sound and ignores further clicks for half a second after each click.
//
// Main thread only.
#include <functional>
#include <string>

#include "engine/math/color.h"
#include "engine/math/geometry.h"
#include "engine/ui/widget.h"

namespace engine {
class ClippingNode;
class ColorLayer;
class DrawNode;
class Label;
class NineSliceSprite;
class Sprite;
}  // namespace engine

namespace zorva {

class FlatButton : public engine::ui::Widget {
 public:
  enum kTextAlign { kVertical = 0, kHorizontal = 1 };
  struct Padding {
    float top = 0, right = 0, bottom = 0, left = 0;
  };
  static const engine::Rect DEFAULT_BG_INSET;
  static constexpr int kBeatAnimTag = 20;

  static FlatButton* create(const std::string& icon = "");
  // Touch handling and opacity cascading on; the icon when one is named.
  virtual bool init(const std::string& icon);
  bool init() override { return init(""); }
  std::string typeName() const override { return "FlatButton"; }

  // ---- click
  // The handler runs on a click that is not muted, after the click sound; the button is then
  // muted for 0.5 s.
  void setCallBack(const std::function<void()>& handler);
  void muteExtraClicks();
  bool areClicksMuted() const { return clicksMuted_; }

  // ---- background
  void setBackground(const std::string& name, const engine::Rect& capInsets);
  void setClickBackground(const std::string& name, const engine::Rect& capInsets);
  void removeBackground();
  void setBackgroundColor(const engine::Color4B& normal, const engine::Color4B& pressed);
  void setBackgroundImgColor(const engine::Color3B& normal, const engine::Color3B& pressed);

  // ---- icon
  void setIcon(const std::string& icon, const std::string& clickIcon);
  void setClickIcon(const std::string& name) { clickIconFrame_ = name; }
  void setIconColor(const engine::Color4B& color);
  void setIconScale(float scale);
  void setIconOffset(const engine::Vec2& offset);

  // ---- label
  void setText(const std::string& text, float size = 0);
  void ensureLabel(const std::string& text, float size);
  void setFontSize(float size);
  void setFont(const std::string& fontFile, float size);
  void enableBold();
  void enableLight();
  void setTextColor(const engine::Color4B& color);
  void setClickTextColor(const engine::Color4B& color) { clickTextColor_ = color; }
  void setClickText(const std::string& text) { clickText_ = text; }
  void setClickInnerOffset(const engine::Vec2& offset) { clickInnerOffset_ = offset; }
  void enableOutline(const engine::Color4B& color, int size);
  void setClickTextOutlineColor(const engine::Color4B& color) { clickOutlineColor_ = color; }
  void enableShadow(const engine::Color4B& color, const engine::Size& offset);
  void enableUnderline();
  void setUnderlineOffset(float offset);
  void drawUnderLine(const engine::Color4B& color);
  void setLabelOffset(const engine::Vec2& offset);
  void setTextMargin(float margin);
  void setTextAlign(kTextAlign align);
  void enableAutoScale(float width);
  void setPadding(const Padding& padding);

  // ---- pressed look, size, animations
  void enableBtnClickMask(const engine::Color4B& color);
  void setContentSize(const engine::Size& size) override;
  // Laid out first when a change is pending.
  const engine::Size& getContentSize() const override;
  void visit(engine::Renderer* renderer, const engine::Affine& parentTransform, uint32_t parentFlags) override;
  void forceLayout();
  // A selected button keeps its pressed look.
  virtual void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  virtual engine::Size getInstinctSize() const;
  virtual bool fadeOnClick() const;
  void enableAnimate();
  void runBeatAnim(float delay, int times);
  void runFlashAnim(const std::string& frame, float delay, int times);

  // ---- parts, for callers and subclasses
  engine::Sprite* getIcon() const { return icon_; }
  engine::Label* getLabel() const { return label_; }
  engine::NineSliceSprite* getBg() const { return bg_; }
  engine::NineSliceSprite* getClickBg() const { return clickBg_; }
  engine::NineSliceSprite* getDisabledBg() const { return disabledBg_; }
  engine::ColorLayer* getBgColorLayer() const { return bgColorLayer_; }
  engine::ClippingNode* getClickMask() const { return clickMask_; }
  const std::string& getText() const { return text_; }
  const std::string& getBgFrame() const { return bgFrame_; }
  const std::string& getClickBgFrame() const { return clickBgFrame_; }
  const std::string& getIconFrame() const { return iconFrame_; }
  const std::string& getClickIconFrame() const { return clickIconFrame_; }
  kTextAlign getTextAlign() const { return textAlign_; }
  bool isFixedSize() const { return fixedSize_; }
  const engine::Vec2& getIconPosition() const { return iconPosition_; }
  const engine::Vec2& getLabelPosition() const { return labelPosition_; }

 protected:
  virtual void doLayout();
  virtual void ensureClickMask();
  virtual void layoutVertically();
  virtual void layoutHorizontally();
  void onPressStateChangedToNormal() override;
  void onPressStateChangedToPressed() override;
  void onPressStateChangedToDisabled() override;

  // The laid-out size without running a layout.
  const engine::Size& rawContentSize() const { return Widget::getContentSize(); }
  void removeLabel();
  // Auto-scale limit for the label, minus `reserved`.
  void applyAutoScale(float reserved);

  std::string bgFrame_, clickBgFrame_;
  std::string iconFrame_, clickIconFrame_;
  std::string text_, clickText_;
  engine::Vec2 clickInnerOffset_;
  engine::Color4B textColor_ = engine::Color4B::WHITE, clickTextColor_ = engine::Color4B::WHITE;
  engine::Color4B outlineColor_{0, 0, 0, 0}, clickOutlineColor_{0, 0, 0, 0};
  int outlineSize_ = -1;
  engine::Color4B bgColor_{0, 0, 0, 0}, bgClickColor_{0, 0, 0, 0};
  engine::NineSliceSprite* bg_ = nullptr;
  engine::NineSliceSprite* clickBg_ = nullptr;
  engine::NineSliceSprite* disabledBg_ = nullptr;
  engine::ColorLayer* bgColorLayer_ = nullptr;
  engine::Sprite* icon_ = nullptr;
  engine::Label* label_ = nullptr;
  engine::DrawNode* underline_ = nullptr;
  engine::ClippingNode* clickMask_ = nullptr;
  bool selected_ = false;
  mutable bool needsLayout_ = false;
  float textMargin_ = 0;
  bool fixedSize_ = false;
  bool clicksMuted_ = false;
  bool autoScale_ = false;
  float autoScaleWidth_ = 0;
  float iconScale_ = 1.0f;
  float underlineOffset_ = 0;
  engine::Vec2 iconPosition_, labelPosition_;
  engine::Vec2 iconOffset_, labelOffset_;
  Padding padding_;
  kTextAlign textAlign_ = kVertical;

 private:
  engine::Label* requireLabel();
  void applyNormalLook();
  void applyPressedLook();
};

// Anchor point, content size and position of src onto dst.
void copyNodePos(engine::Node* dst, const engine::Node* src);

}  // namespace zorva
