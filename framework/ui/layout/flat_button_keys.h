#pragma once
// The button keys of a "Button" layout element, applied to a flat button through its setters in
// a fixed order: the icon first, the font before the text, the text before its colours,
// outline and shadow, the weight after those, then the background, automatic scaling last.
// Keys that are absent leave the button's own defaults.
//
// Written against the flat button's setters, so it applies to the button class and to anything
// with the same setters.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/math/color.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/layout/values.h"

namespace zorva {

template <class Button>
void applyFlatButtonKeys(Button* button, const nlohmann::json& e) {
  if (!button) return;
  const std::string icon = getString(e, "icon");
  if (!icon.empty()) {
    button->setIcon(getLocalizedImage(icon), "");
    if (isRTL() && getBool(e, "iconFlipRTL", false)) {
      if (auto* sprite = button->getIcon()) sprite->setFlippedX(true);
    }
  }
  if (hasKey(e, "iconColor")) button->setIconColor(getColor(e, "iconColor"));
  if (hasKey(e, "font")) button->setFont(getString(e, "font"), 0);
  if (hasKey(e, "text"))
    button->setText(L_STR(getString(e, "text")), static_cast<float>(getInt(e, "textSize", 0)));
  else if (hasKey(e, "textSize"))
    button->setFontSize(static_cast<float>(getInt(e, "textSize", 0)));
  if (hasKey(e, "textColor")) button->setTextColor(getColor(e, "textColor"));
  if (hasKey(e, "clickTextColor")) button->setClickTextColor(getColor(e, "clickTextColor"));
  if (hasKey(e, "clickInnerOffset")) button->setClickInnerOffset(getVec2(e, "clickInnerOffset"));
  if (getString(e, "textAlign") == "horizontal") button->setTextAlign(Button::kHorizontal);
  if (hasKey(e, "textMargin")) button->setTextMargin(getFloat(e, "textMargin", 0));
  if (hasKey(e, "outlineColor"))
    button->enableOutline(getColor(e, "outlineColor"),
                          hasKey(e, "outlineSize") ? truncToInt(getFloat(e, "outlineSize", 0)) : -1);
  if (hasKey(e, "clickTextOutlineColor")) button->setClickTextOutlineColor(getColor(e, "clickTextOutlineColor"));
  if (hasKey(e, "shadowColor")) {
    engine::Size offset = getSize(e, "shadowOffset");
    if (offset == engine::Size::zero()) offset = {0, -2};
    button->enableShadow(getColor(e, "shadowColor"), offset);
  }
  if (getBool(e, "bold", false))
    button->enableBold();
  else if (getBool(e, "light", false))
    button->enableLight();
  if (getBool(e, "underline", false)) button->enableUnderline();
  if (hasKey(e, "underlineOffset")) button->setUnderlineOffset(getFloat(e, "underlineOffset", 0));
  if (hasKey(e, "iconOffset")) button->setIconOffset(getVec2(e, "iconOffset"));
  if (hasKey(e, "iconScale")) button->setIconScale(getFloat(e, "iconScale", 1));
  if (hasKey(e, "textOffset")) button->setLabelOffset(getVec2(e, "textOffset"));
  const std::string bg = getString(e, "bg");
  if (!bg.empty()) button->setBackground(bg, getRect(e, "bgRect"));
  if (hasKey(e, "bgColor")) {
    const engine::Color4B normal = getColor(e, "bgColor");
    button->setBackgroundColor(normal, hasKey(e, "bgClickColor") ? getColor(e, "bgClickColor") : normal);
  } else if (hasKey(e, "bgImgColor")) {
    const engine::Color4B normal = getColor(e, "bgImgColor");
    const engine::Color4B pressed = hasKey(e, "bgImgClickColor") ? getColor(e, "bgImgClickColor") : normal;
    button->setBackgroundImgColor(engine::Color3B(normal), engine::Color3B(pressed));
  }
  if (hasKey(e, "autoScale")) button->enableAutoScale(getFloat(e, "width", 0));
}

}  // namespace zorva
