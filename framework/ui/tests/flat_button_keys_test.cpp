// The button keys of layouts: which setter each key calls, with which values, in which order.
// A recording double with the flat button's setters stands in for the button.
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/sprite.h"
#include "framework/services/util/strings.h"
#include "framework/ui/layout/flat_button_keys.h"
#include "ui_test_support.h"

namespace {

using ui_test::json;

std::string str(const engine::Color4B& c) { return zorva::to_string("#%02x%02x%02x%02x", c.r, c.g, c.b, c.a); }
std::string str(const engine::Color3B& c) { return zorva::to_string("#%02x%02x%02x", c.r, c.g, c.b); }
std::string str(float v) { return zorva::to_string("%g", static_cast<double>(v)); }
std::string str(engine::Vec2 v) { return str(v.x) + "," + str(v.y); }
std::string str(engine::Size s) { return str(s.width) + "," + str(s.height); }
std::string str(const engine::Rect& r) { return str(r.origin) + "," + str(r.size); }

class RecordingButton {
 public:
  static constexpr int kVertical = 0;
  static constexpr int kHorizontal = 1;

  std::vector<std::string> calls;
  engine::Sprite* icon = nullptr;

  engine::Sprite* getIcon() const { return icon; }
  void setIcon(const std::string& name, const std::string& click) { add("setIcon " + name + "|" + click); }
  void setIconColor(const engine::Color4B& c) { add("setIconColor " + str(c)); }
  void setFont(const std::string& font, float size) { add("setFont " + font + " " + str(size)); }
  void setText(const std::string& text, float size) { add("setText " + text + " " + str(size)); }
  void setFontSize(float size) { add("setFontSize " + str(size)); }
  void setTextColor(const engine::Color4B& c) { add("setTextColor " + str(c)); }
  void setClickTextColor(const engine::Color4B& c) { add("setClickTextColor " + str(c)); }
  void setClickInnerOffset(const engine::Vec2& v) { add("setClickInnerOffset " + str(v)); }
  void setTextAlign(int align) { add("setTextAlign " + std::to_string(align)); }
  void setTextMargin(float m) { add("setTextMargin " + str(m)); }
  void enableOutline(const engine::Color4B& c, int size) { add("enableOutline " + str(c) + " " + std::to_string(size)); }
  void setClickTextOutlineColor(const engine::Color4B& c) { add("setClickTextOutlineColor " + str(c)); }
  void enableShadow(const engine::Color4B& c, const engine::Size& offset) { add("enableShadow " + str(c) + " " + str(offset)); }
  void enableBold() { add("enableBold"); }
  void enableLight() { add("enableLight"); }
  void enableUnderline() { add("enableUnderline"); }
  void setUnderlineOffset(float v) { add("setUnderlineOffset " + str(v)); }
  void setIconOffset(const engine::Vec2& v) { add("setIconOffset " + str(v)); }
  void setIconScale(float v) { add("setIconScale " + str(v)); }
  void setLabelOffset(const engine::Vec2& v) { add("setLabelOffset " + str(v)); }
  void setBackground(const std::string& name, const engine::Rect& insets) { add("setBackground " + name + " " + str(insets)); }
  void setBackgroundColor(const engine::Color4B& n, const engine::Color4B& p) {
    add("setBackgroundColor " + str(n) + " " + str(p));
  }
  void setBackgroundImgColor(const engine::Color3B& n, const engine::Color3B& p) {
    add("setBackgroundImgColor " + str(n) + " " + str(p));
  }
  void enableAutoScale(float width) { add("enableAutoScale " + str(width)); }

 private:
  void add(std::string call) { calls.push_back(std::move(call)); }
};

std::vector<std::string> apply(const json& keys) {
  RecordingButton button;
  json element = keys;
  element["type"] = "Button";
  zorva::applyFlatButtonKeys(&button, element);
  return button.calls;
}

class FlatButtonKeysTest : public ui_test::UiTest {};

TEST_F(FlatButtonKeysTest, EveryKeyInTheFixedOrder) {
  const json keys = {
      {"autoScale", "x"},          {"width", "120"},         {"bgImgColor", "#010203"},
      {"bgColor", "#102030"},      {"bgClickColor", "#405060"}, {"bg", "btn/green"},
      {"bgRect", "1,2,3,4"},       {"textOffset", "1,-1"},   {"iconScale", "0.5"},
      {"iconOffset", "2,3"},       {"underlineOffset", "-4"}, {"underline", "true"},
      {"light", "true"},           {"shadowColor", "#000000"}, {"shadowOffset", "1,-3"},
      {"clickTextOutlineColor", "#111111"}, {"outlineColor", "#222222"}, {"outlineSize", "2.7"},
      {"textMargin", "6"},         {"textAlign", "horizontal"}, {"clickInnerOffset", "0,-2"},
      {"clickTextColor", "#333333"}, {"textColor", "#444444"}, {"text", "PLAY"},
      {"textSize", "40"},          {"font", "Nunito"},       {"iconColor", "#555555"},
      {"icon", "ic_play.png"},
  };
  EXPECT_EQ(apply(keys), (std::vector<std::string>{
                             "setIcon ic_play.png|",
                             "setIconColor #555555ff",
                             "setFont Nunito 0",
                             "setText PLAY 40",
                             "setTextColor #444444ff",
                             "setClickTextColor #333333ff",
                             "setClickInnerOffset 0,-2",
                             "setTextAlign 1",
                             "setTextMargin 6",
                             "enableOutline #222222ff 2",
                             "setClickTextOutlineColor #111111ff",
                             "enableShadow #000000ff 1,-3",
                             "enableLight",
                             "enableUnderline",
                             "setUnderlineOffset -4",
                             "setIconOffset 2,3",
                             "setIconScale 0.5",
                             "setLabelOffset 1,-1",
                             "setBackground btn/green 1,2,3,4",
                             "setBackgroundColor #102030ff #405060ff",
                             "enableAutoScale 120",
                         }));
}

TEST_F(FlatButtonKeysTest, KeysAndTheirDefaults) {
  using V = std::vector<std::string>;
  const struct {
    json keys;
    V calls;
  } cases[] = {
      {json::object(), V{}},
      {{{"text", "OK"}}, V{"setText OK 0"}},
      {{{"textSize", "30"}}, V{"setFontSize 30"}},
      {{{"bold", "true"}, {"light", "true"}}, V{"enableBold"}},
      {{{"bold", "yes"}, {"light", "True"}}, V{"enableLight"}},
      {{{"bgColor", "#ff0000"}, {"bgImgColor", "#00ff00"}}, V{"setBackgroundColor #ff0000ff #ff0000ff"}},
      {{{"bgImgColor", "#80ff0000"}, {"bgImgClickColor", "#00ff00"}}, V{"setBackgroundImgColor #ff0000 #00ff00"}},
      {{{"outlineColor", "#fff"}}, V{"enableOutline #ffffffff -1"}},
      {{{"outlineColor", "#fff"}, {"outlineSize", "-2.7"}}, V{"enableOutline #ffffffff -2"}},
      {{{"shadowColor", "#000"}}, V{"enableShadow #000000ff 0,-2"}},
      {{{"textAlign", "Horizontal"}}, V{}},
      {{{"textAlign", "vertical"}}, V{}},
      {{{"autoScale", "false"}}, V{"enableAutoScale 0"}},
      {{{"bg", ""}, {"icon", ""}, {"iconFlipRTL", "true"}}, V{}},
      {{{"bg", "btn/x.png"}}, V{"setBackground btn/x.png 0,0,0,0"}},
      {{{"mask", "true"}}, V{}},
  };
  for (const auto& c : cases) EXPECT_EQ(apply(c.keys), c.calls) << c.keys.dump();
}

TEST_F(FlatButtonKeysTest, IconMirrorsOnlyInRightToLeftLanguages) {
  picture("ui/arrow.png", 10, 10);
  auto flipped = [](const json& keys) {
    RecordingButton button;
    engine::Sprite* sprite = engine::Sprite::create("ui/arrow.png");
    button.icon = sprite;
    zorva::applyFlatButtonKeys(&button, keys);
    return sprite->isFlippedX();
  };
  EXPECT_FALSE(flipped({{"icon", "ui/arrow.png"}, {"iconFlipRTL", "true"}}));
  useLanguage(zorva::LanguageType::Persian);
  EXPECT_TRUE(flipped({{"icon", "ui/arrow.png"}, {"iconFlipRTL", "true"}}));
  EXPECT_FALSE(flipped({{"icon", "ui/arrow.png"}}));
  EXPECT_FALSE(flipped({{"iconFlipRTL", "true"}}));
}

}  // namespace
