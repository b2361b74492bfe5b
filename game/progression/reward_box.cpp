/*
 * Shows a reward box as a skeleton animation and takes it from popping in to revealing its items.
 * setItems must come before playAnimOpen, because the item count picks the opening animation, the
 * attachments and the positions. Opening then runs on a clock: the amounts fade in first, and
 * after 0.6 seconds the light, the stars and the item icons are added. The icons are listed for
 * the owner to work with; no reward is credited here.
 */
#include "game/progression/reward_box.h"

#include <algorithm>
#include <cstdio>

#include "app/sounds.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/text/label_factory.h"
#include "framework/ui/widgets/spine_animation.h"

using namespace engine;

namespace {

// Names the picture that playAnimOpen hangs into the skeleton's item slots. A kind without one
// gives nullptr, and its slot is then left as the animation has it.
const char* attachmentOf(VirtualItemType type) {
  switch (type) {
    case kCoins: return "random_item_4";
    case kChange: return "random_item_1";
    case kHints: return "random_item_3";
    case kRefresh: return "random_item_2";
    case kWand: return "random_item_5";
    default: return nullptr;
  }
}

}  // namespace

std::string spineRewardItemName(VirtualItemType type) {
  switch (type) {
    case kCoins: return "img_coins";
    case kChange: return "img_change";
    case kHints: return "img_hint";
    case kRefresh: return "img_refresh";
    case kWand: return "img_wand";
    default: return "";
  }
}

std::string rewardAmountText(const RewardItem& item) {
  // The longest result is an 'x' and an 11-character negative number with its end mark, 13 bytes,
  // so nothing is cut.
  char text[24];
  std::snprintf(text, sizeof text, item.type == kCoins ? "%d" : "x%d", item.count);
  return text;
}

Vec2 rewardBoxItemPosition(int n, int i) {
  static const Vec2 kOne[] = {{7, 285}};
  static const Vec2 kTwo[] = {{-57, 285}, {57, 285}};
  static const Vec2 kThree[] = {{-57, 285}, {57, 285}, {0, 393}};
  // Both numbers are clamped, so no input reads outside a table: n = 0 uses the single position,
  // and n = 5 with i = 4 gives the third one, (0, 393).
  const Vec2* table = n <= 1 ? kOne : n == 2 ? kTwo : kThree;
  return table[std::clamp(i, 0, std::clamp(n, 1, 3) - 1)];
}

bool RewardBoxItem::init() {
  if (!Node::init()) return false;
  // A skeleton or button that cannot be made leaves its pointer null and init still succeeds, so
  // every later use checks the pointer first.
  box_ = zorva::make<zorva::SpineAnimation>(this, "spine/reward/box_spine2.json", "spine/reward/box_spine2.atlas");
  openButton_ = zorva::FlatButton::create();
  if (openButton_) {
    openButton_->setBackground("common/btn_yellow_s_nor.png", Rect(38, 36, 2, 2));
    openButton_->setContentSize({180, 86});
    openButton_->setText(zorva::L_STR("OPEN"), 36);
    openButton_->setName("box_open");
    openButton_->setPosition(0, -100);
    openButton_->setVisible(false);
    addChild(openButton_);
    tapArea_ = zorva::FlatButton::create();
    if (tapArea_) {
      tapArea_->setContentSize({200, 200});
      tapArea_->setAnchorPoint({0.5f, 0.5f});
      // With a button of 180 by 86 this is (90, 243) in the button's own space, 200 above its
      // middle and so over the box. As a child of the button, the area is shown and hidden along
      // with it.
      tapArea_->setPosition(openButton_->getContentSize().width / 2, openButton_->getContentSize().height / 2 + 200);
      openButton_->addChild(tapArea_);
    }
  }
  return true;
}

void RewardBoxItem::setBtnCallback(std::function<void()> fn) {
  if (openButton_) openButton_->setCallBack(fn);
  if (tapArea_) tapArea_->setCallBack(fn);
}

void RewardBoxItem::setCliamBtnAd() {
  if (!openButton_) return;
  openButton_->setText(zorva::L_STR("OPEN"));
  openButton_->setBackground("common/btn_green_s_nor.png", Rect(38, 36, 2, 2));
}

void RewardBoxItem::showOpenBtn(bool show) {
  if (!openButton_) return;
  // Once the box has been opened, a request to show the button hides it instead.
  if (!show || opened_) {
    openButton_->setVisible(false);
    return;
  }
  openButton_->setVisible(true);
  // Reset to zero each time, so the fade also starts from nothing when the button was visible
  // before.
  openButton_->setOpacity(0);
  openButton_->runAction(FadeIn::create(0.2f));
}

void RewardBoxItem::play(const std::string& name, bool loop, int track) {
  if (box_) box_->setAnimation(track, name, loop);
}

void RewardBoxItem::playAnimAppear(float delay) {
  runAction(Sequence::create(DelayTime::create(delay), Show::create(),
                             CallFunc::create([this] { play("box_appear", false); })));
}

void RewardBoxItem::playAnimRewardIn(float delay) {
  runAction(Sequence::create(DelayTime::create(delay), Show::create(),
                             CallFunc::create([this] { play("box_appear_open", false); })));
}

void RewardBoxItem::playAnimStatic() { play("box_static", false); }
void RewardBoxItem::playAnimClose() { play("box_appear_close", false); }
void RewardBoxItem::playAnimJump() { play("box_jump", true); }

void RewardBoxItem::setItems(std::vector<RewardItem> items) {
  // The position table has three places, so a fourth item would land on top of the third.
  if (items.size() > kMaxItems) items.resize(kMaxItems);
  items_ = std::move(items);
}

void RewardBoxItem::playAnimOpen() {
  // Set first, so that a later showOpenBtn(true) cannot bring the button back on an opened box.
  opened_ = true;
  showOpenBtn(false);
  const int n = static_cast<int>(items_.size());
  // Two items play "box_open2" and fill the slots "item1" and "item2"; slot names count from 1,
  // the list from 0.
  play("box_open" + std::to_string(n), false);
  if (box_)
    for (int i = 0; i < n; ++i)
      if (const char* a = attachmentOf(items_[static_cast<size_t>(i)].type))
        box_->setAttachment("item" + std::to_string(i + 1), a);
  showRewardLabel();
  scheduleOnce(
      [this, n](float) {
        // Track 2 lets the light loop run beside the opening animation, which uses the default
        // track 1. The count was captured at opening, so both names agree even if the items change
        // in between.
        play("light_loop_" + std::to_string(n), true, 2);
        if (auto* p = ParticleSystem::create("particle/box_open_star.plist")) {
          p->setScale(0.8f);
          p->setPosition(Vec2(0, 170));
          addChild(p);
        }
        showBoxCollectAnim();
      },
      0.6f, "show_light_anim");
  Sounds::playEffect(Sounds::kBoxGet);
}

void RewardBoxItem::showRewardLabel() {
  const int n = static_cast<int>(items_.size());
  for (int i = 0; i < n; ++i) {
    Label* l = zorva::makeBoldLabel(nullptr, rewardAmountText(items_[static_cast<size_t>(i)]), 40, Color4B::WHITE);
    if (!l) continue;
    l->enableOutline(Color4B(95, 48, 10, 255), 2);
    // The amount sits 70 below the item's point and the icon 25 below it: a single item at (7,
    // 285) has them at y 215 and 260.
    l->setPosition(rewardBoxItemPosition(n, i) + Vec2(0, -70));
    l->setOpacity(0);
    addChild(l, 20);
    // 0.4 seconds of waiting and 0.2 of fading end at 0.6, just when playAnimOpen's timer adds the
    // icons.
    l->runAction(Sequence::create(DelayTime::create(0.4f), FadeIn::create(0.2f)));
  }
}

void RewardBoxItem::showBoxCollectAnim() {
  const int n = static_cast<int>(items_.size());
  for (int i = 0; i < n; ++i) {
    Sprite* icon = Sprite::create("common/" + spineRewardItemName(items_[static_cast<size_t>(i)].type) + ".png");
    // An empty sprite takes the place of a missing picture, so the list of icons keeps one entry
    // per item in the same order.
    if (!icon) icon = Sprite::create();
    icon->setPosition(rewardBoxItemPosition(n, i) + Vec2(0, -25));
    icon->setScale(0.7f);
    addChild(icon, 10);
    // These are plain pointers to children that the node owns. Whoever removes the icons must also
    // empty the list with clearShowIcon, or it keeps dead pointers.
    shownIcons_.push_back(icon);
  }
}
