#include "game/play/game_tool_button.h"

#include <string>

#include "engine/actions/action_interval.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/sprite.h"
#include "engine/text/label.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/text/label_factory.h"
#include "game/progression/coin_manager.h"

using namespace engine;

namespace {

struct ToolIcons {
  VirtualItemType type;
  const char* icon;
  const char* clickIcon;
};

constexpr ToolIcons kIcons[] = {
    {kChange, "game/tools_picture.png", "game/tools_picture_click.png"},
    {kHints, "game/tools_hint.png", "game/tools_hint_click.png"},
    {kRefresh, "game/tools_refresh.png", "game/tools_refresh_click.png"},
    {kWand, "game/tools_wand.png", "game/tools_wand_click.png"},
};

const ToolIcons* iconsOf(VirtualItemType type) {
  for (const ToolIcons& i : kIcons)
    if (i.type == type) return &i;
  return nullptr;
}

void centreIn(Node* child, Node* parent) {
  const Size s = parent->getContentSize();
  child->setPosition(s.width / 2, s.height / 2);
}

}  // namespace

const char* GameToolButton::iconOf(VirtualItemType type) {
  const ToolIcons* i = iconsOf(type);
  return i ? i->icon : nullptr;
}

const char* GameToolButton::clickIconOf(VirtualItemType type) {
  const ToolIcons* i = iconsOf(type);
  return i ? i->clickIcon : nullptr;
}

bool GameToolButton::init(VirtualItemType type) {
  const ToolIcons* icons = iconsOf(type);
  if (!icons) return false;
  itemType_ = type;
  if (!FlatButton::init(icons->icon)) return false;
  setClickIcon(icons->clickIcon);
  setContentSize({126, 68});
  if (!countBadge_) {
    countBadge_ = zorva::makeNineSliceFromImage("game/tools_number.png", Rect{21, 21, 1, 1});
    if (countBadge_) {
      const Vec2 at = getPosition();
      const Vec2 anchor = getAnchorPoint();
      const Size size = getContentSize();
      countBadge_->setPosition(at.x + anchor.x * size.width + 50, at.y + anchor.y * size.height + 25);
      addChild(countBadge_);
    }
  }
  if (!countLabel_ && countBadge_) {
    countLabel_ = zorva::makeLabel(countBadge_, "0", 30, Color4B::WHITE);
    if (countLabel_) centreIn(countLabel_, countBadge_);
  }
  onVirtualItemChanged(type);
  zorva::enableCascadeOpacityRecursively(this);
  return true;
}

void GameToolButton::onEnter() {
  FlatButton::onEnter();
  if (listening_) return;
  CoinManager::shared()->addListener(this);
  listening_ = true;
}

void GameToolButton::onExit() {
  if (listening_) CoinManager::shared()->removeListener(this);
  listening_ = false;
  FlatButton::onExit();
}

void GameToolButton::onVirtualItemChanged(VirtualItemType type) {
  if (type != itemType_) return;
  const int count = CoinManager::shared()->getCount(type);
  if (count < 1) {
    if (!plusIcon_ && countBadge_) {
      plusIcon_ = zorva::makeSpriteFromImage("game/tools_plus.png");
      if (plusIcon_) {
        centreIn(plusIcon_, countBadge_);
        countBadge_->addChild(plusIcon_);
      }
    }
    if (countLabel_) countLabel_->setString("");
    return;
  }
  removeCountIcon();
  if (!countLabel_) return;
  if (count >= 10 && count <= 99) zorva::setFontSize(countLabel_, 24);
  countLabel_->setString(std::to_string(count));
}

void GameToolButton::runTipAnimation() {
  Sprite* icon = getIcon();
  if (!icon) return;
  icon->runAction(Sequence::create(ScaleTo::create(0.16f, 1.2f), ScaleTo::create(0.16f, 0.98f),
                                   ScaleTo::create(0.08f, 1.f), ScaleTo::create(0.16f, 1.18f),
                                   ScaleTo::create(0.16f, 0.98f), ScaleTo::create(0.08f, 1.f)));
}

void GameToolButton::runGetAnimation() {
  Sprite* icon = getIcon();
  if (!icon) return;
  icon->runAction(Sequence::create(DelayTime::create(0.3f), ScaleTo::create(0.1f, 0.8f), ScaleTo::create(0.1f, 1.4f),
                                   ScaleTo::create(0.1f, 1.f)));
}

void GameToolButton::showCount() {
  if (!countBadge_) return;
  countBadge_->setVisible(true);
  countBadge_->setScale(0);
  countBadge_->runAction(
      Sequence::create(ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.1f, 0.94f), ScaleTo::create(0.05f, 1.f)));
}

void GameToolButton::hideCount() {
  if (countBadge_) countBadge_->setVisible(false);
}

void GameToolButton::resetIcon() { setIcon(iconOf(itemType_), ""); }

void GameToolButton::maskTool() {
  if (maskSprite_) {
    maskSprite_->setVisible(true);
    return;
  }
  maskSprite_ = zorva::makeSpriteFromImage("game/bg_bottom_shadow_2.png");
  if (!maskSprite_) return;
  const Size s = getContentSize();
  maskSprite_->setPosition(s.width / 2 + 12, s.height / 2 + 7);
  maskSprite_->setOpacity(80);
  addChild(maskSprite_, 150);
}

void GameToolButton::removeCountIcon() {
  if (!plusIcon_) return;
  plusIcon_->removeFromParent();
  plusIcon_ = nullptr;
}
