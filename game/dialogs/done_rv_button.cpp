/*
 * Builds a button that trades a rewarded video for coins, in a plain form or a timed one. init
 * picks the form from a counter in Settings and lays out the art; the timed form starts its
 * countdown after a short delay and update runs it down. A click requests a video, onVideo pays
 * for it, and changeToNormal turns the timed form into the plain one in place, after a timeout or
 * a paid special video. Two flags steer this: special gates the countdown, and closing, once set,
 * turns away clicks, outcomes and the delayed start.
 */
#include "game/dialogs/done_rv_button.h"

#include "app/settings.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/render/clipping_node.h"
#include "engine/render/nine_slice_sprite.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/picture/picture_names.h"
#include "framework/ui/widgets/progress_widgets.h"
#include "game/play/puzzle.h"
#include "game/play/user_data.h"
#include "game/progression/coin_manager.h"
#include "game/progression/collect_coin_dialog.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"

namespace {

struct Look {
  const char* background;
  const char* reward;
  const char* tag;
  engine::Color4B outline;
};
const Look kSpecialLook{"done/ad/btn_ad_200.png", "done/ad/img_200.png", "done/ad/img_ad_text_200.png", {0, 0, 0, 128}};
const Look kNormalLook{"done/ad/btn_ad_100.png", "done/ad/img_100.png", "done/ad/img_ad_text_100.png",
                       {153, 91, 35, 255}};
const engine::Rect kInsets(54, 46, 2, 2);
// The swap to the normal form uses a slightly taller middle.
const engine::Rect kSwapInsets(54, 49, 2, 2);
constexpr const char* kMask = "done/ad/btn_ad_mask.png";
constexpr const char* kLight = "big_lv/img_animation_donelight.png";

}  // namespace

// Both comparisons are strict. With a first-show level of 5, level 5 is refused and level 6 is the
// first to qualify; coins equal to the limit are refused too. Without a current puzzle the level
// reads as 0, which cannot pass because the first-show level is at least 1 by then.
bool DoneRvButton::isReady(kRvState state) {
  const int first = mellix::getIntConfig("done_rv_first_show");
  if (first <= 0) return false;
  Puzzle* puzzle = UserData::shared()->getCurrentPuzzle();
  const int level = puzzle ? puzzle->getLevel() : 0;
  const int limit = mellix::getIntConfig(state == kRvStateDone ? "done_rv_coin_limit" : "fail_rv_coin_limit");
  return level > first && CoinManager::shared()->getCoins() < limit;
}

bool DoneRvButton::init(kRvState state) {
  if (!FlatButton::init("")) return false;
  rvState = state;
  // The counter is saved, so the cycle spans restarts, and it is shared by the done and fail
  // buttons. Values 0 to 9 give a normal button and store 1 to 10; a stored 10 gives the special
  // one and resets to 0. A button counts when it is made, clicked or not.
  const int made = Settings::getInt(Settings::kDoneRvNormalTimes, 0);
  special = made >= kNormalsBeforeSpecial ? 1 : 0;
  Settings::set(Settings::kDoneRvNormalTimes, special ? 0 : made + 1);

  setContentSize(engine::Size(kWidth, kHeight));
  const engine::Size size = rawContentSize();
  if (!iconLayer) {
    iconLayer = engine::Node::create();
    iconLayer->setContentSize(size);
    iconLayer->setAnchorPoint({0.5f, 0.5f});
    iconLayer->setPosition(size.width / 2, size.height / 2);
    iconLayer->setCascadeOpacityEnabled(false);
    addChild(iconLayer, 10);
  }
  // The look is chosen once here; changeToNormal later replaces the background, reward, tag and
  // outline one by one, so a new field in Look needs handling in both places.
  const Look& look = special ? kSpecialLook : kNormalLook;
  setBackground(look.background, kInsets);
  videoTag = zorva::makeSpriteFromImage(look.tag);
  if (videoTag) iconLayer->addChild(videoTag, 10);
  enableOutline(look.outline, 3);
  const bool done = rvState != kRvStateFail;
  if (special) {
    addSpecialDecoration();
    addSpecialParticle();
    initProgress();
    Stats::onEvent(done ? "Done_rv_special_show" : "Fail_rv_special_show");
  } else {
    enableLightSweep();
    Stats::onEvent(done ? "Done_rv_normal_show" : "Fail_rv_normal_show");
  }

  if (engine::Sprite* coin = zorva::makeSpriteFromImage("done/ad/img_adcoin.png")) {
    coin->setPosition(0, size.height / 2 + 4);
    iconLayer->addChild(coin, 10);
  }
  rewardImage = zorva::makeSpriteFromImage(look.reward);
  if (rewardImage) {
    rewardImage->setPosition(0, size.height / 2 - 43);
    iconLayer->addChild(rewardImage, 20);
  }
  // Placed from the layer's top right corner, 30 to the left and 15 down.
  if (videoTag) {
    const engine::Size layer = iconLayer->getContentSize();
    videoTag->setPosition(layer.width * iconLayer->getScaleX() - 30, layer.height * iconLayer->getScaleY() - 15);
  }

  setText(zorva::L_STR("CLAIM"), 36);
  setLabelOffset(engine::Vec2(20, 0));
  enableBold();
  enableAutoScale(160);
  setCallBack([this] { onClick(); });
  if (special) {
    // A finger on the button holds the bar; sliding off lets it run again.
    setTouchEventListener([this](engine::Ref*, engine::ui::TouchEventType type) {
      // Ended is left out on purpose of the rule: a completed tap goes on to onClick, so the bar
      // stays stopped during the video and onVideo restarts it if no reward came. After the swap
      // to normal, touches no longer affect the countdown.
      if (!special || closing) return;
      if (type == engine::ui::TouchEventType::Began) unscheduleUpdate();
      if (type == engine::ui::TouchEventType::Canceled) scheduleUpdate();
    });
  }

  setCascadeOpacityEnabled(true);
  // The scale drops to zero only after the parts are built. addSpecialDecoration and
  // enableLightSweep multiply the size by the current scale, so at zero their right-hand and upper
  // positions would collapse towards the origin.
  setScale(0);
  runAction(engine::Sequence::create(engine::ScaleTo::create(0.16f, 1.15f), engine::ScaleTo::create(0.16f, 1.0f)));
  return true;
}

kAdUnit DoneRvButton::currentUnit() const {
  if (rvState == kRvStateDone) return special ? kAdDoneSpecialCoin : kAdDoneNormalCoin;
  return special ? kAdFailSpecialCoin : kAdFailNormalCoin;
}

void DoneRvButton::onClick() {
  if (closing) return;
  // The unit is fixed at the click and travels with the callback, so the payment follows the video
  // that was asked for even if the button's form has changed by the time the outcome arrives.
  const kAdUnit unit = currentUnit();
  video.request(unit, [this, unit](bool rewarded) { onVideo(unit, rewarded); });
}

// The amount depends on the unit, not on the present form: a special unit pays 200 and a normal
// one 100. Only a paid special unit triggers the swap; a paid normal one leaves the button as it
// is.
void DoneRvButton::onVideo(kAdUnit unit, bool rewarded) {
  if (closing) return;
  const bool specialUnit = unit == kAdDoneSpecialCoin || unit == kAdFailSpecialCoin;
  if (!rewarded) {
    // The bar runs on from where the video stopped it.
    if (specialUnit && special) scheduleUpdate();
    return;
  }
  showCollectAnimation(specialUnit ? kSpecialCoins : kNormalCoins, kWayIaa);
  if (specialUnit) changeToNormal();
}

void DoneRvButton::update(float dt) {
  // The check comes before the subtraction, so the frame that takes remaining to zero or below
  // still draws the bar at its end and the next frame makes the swap. The percentage is time used:
  // with 7.5 of 10 seconds left it is 25.
  if (remaining <= 0) {
    unscheduleUpdate();
    changeToNormal();
    return;
  }
  remaining -= dt;
  if (progress) progress->setPercentage((kSpecialSeconds - remaining) / kSpecialSeconds * 100);
}

void DoneRvButton::showExitAnimation() {
  // closing is set before the cancel, so an outcome delivered during it would be dropped by
  // onVideo. It also stops the delayed start in initProgress from restarting update while the
  // button shrinks.
  closing = true;
  video.cancel();
  unscheduleUpdate();
  runAction(engine::ScaleTo::create(0.2f, 0));
}

// Covers a button removed without its exit animation. closing is not cleared again, so a button
// that has left the scene takes no further clicks or outcomes.
void DoneRvButton::onExit() {
  closing = true;
  video.cancel();
  FlatButton::onExit();
}

void DoneRvButton::addSpecialDecoration() {
  if (decoration) return;
  const engine::Size size = rawContentSize();
  const float w = size.width * getScaleX(), h = size.height * getScaleY();
  decoration = engine::Node::create();
  decoration->setContentSize(size);
  decoration->setAnchorPoint({0.5f, 0.5f});
  decoration->setPosition(size.width / 2, size.height / 2);
  addChild(decoration);
  // Positions are relative to the decoration's lower left corner and lie partly outside the
  // button. At 300 by 84 and scale 1, the upper left coin sits at (-80, 99) and the upper right
  // one at (320, 89).
  const struct {
    const char* image;
    engine::Vec2 at;
  } coins[] = {{"done/ad/img_coin_l_1.png", {-80, h + 15}},
               {"done/ad/img_coin_l_2.png", {-100, -15}},
               {"done/ad/img_coin_r_1.png", {w + 20, h + 5}},
               {"done/ad/img_coin_r_2.png", {w + 30, -15}}};
  for (const auto& c : coins) {
    if (engine::Sprite* coin = zorva::makeSpriteFromImage(c.image)) {
      coin->setScale(0.9f);
      coin->setPosition(c.at);
      decoration->addChild(coin);
    }
  }
}

void DoneRvButton::addSpecialParticle() {
  if (particle || !iconLayer) return;
  particle = engine::ParticleSystem::create("particle/done_ad_200.plist");
  if (!particle) return;
  const engine::Size s = iconLayer->getContentSize();
  particle->setPosition(s.width / 2 - 20, s.height / 2 - 30);
  iconLayer->addChild(particle, 50);
}

void DoneRvButton::initProgress() {
  // Nothing takes a touch while the button appears.
  shield = zorva::make<zorva::ShallowTouches>(this);
  remaining = kSpecialSeconds;
  const engine::Size size = rawContentSize();
  if (engine::Sprite* bar = zorva::makeSpriteFromImage(kMask)) {
    const engine::Size bs = bar->getContentSize();
    // An empty image would divide by zero here, so it keeps its own scale. If the mask is missing
    // altogether, progress stays null and update still counts down, only without a visible bar.
    if (bs.width > 0 && bs.height > 0) {
      bar->setScaleX(size.width / bs.width);
      bar->setScaleY(size.height / bs.height);
    }
    progress = zorva::ZorvaProgressTimer::create(bar);
  }
  if (progress) {
    // Only the height follows the percentage, measured from the top edge, so the mask starts at
    // nothing and grows downwards as the time is used up.
    progress->setType(engine::ProgressTimer::Type::Bar);
    progress->setMidpoint({0.5f, 1.0f});
    progress->setBarChangeRate({0, 1});
    progress->setPercentage(0);
    progress->setPosition(size.width / 2, size.height / 2);
    addChild(progress, 1);
  }
  // The half second outlasts the 0.32-second pop-in, so no countdown time is lost while the button
  // is still growing. The bar starts and the shield goes in the same step.
  scheduleOnce(
      [this](float) {
        if (closing) return;
        scheduleUpdate();
        if (shield) {
          shield->removeFromParent();
          shield = nullptr;
        }
      },
      0.5f, kStartKey);
}

void DoneRvButton::enableLightSweep() {
  // Runs at most once per button: from init for a normal one, or after the swap for a former
  // special one.
  if (lightSweep) return;
  using namespace engine;
  const Size size = rawContentSize();
  const float w = size.width * getScaleX(), h = size.height * getScaleY();
  engine::Sprite* stencil = zorva::makeSpriteFromImage(kMask);
  lightSweep = ClippingNode::create(stencil);
  if (!lightSweep) return;
  lightSweep->setAlphaThreshold(0);
  lightSweep->setContentSize(size);
  lightSweep->setAnchorPoint({0.5f, 0.5f});
  lightSweep->setPosition(size.width / 2, size.height / 2);
  if (stencil) stencil->setPosition(size.width / 2, size.height / 2);
  addChild(lightSweep, 5);
  NineSliceSprite* light = zorva::makeNineSliceFromImage(kLight, Rect(59, 53, 2, 2));
  if (!light) return;
  light->setContentSize(Size(100, 1500));
  light->setRotation(30);
  light->setPosition(0, h / 2);
  lightSweep->addChild(light);
  // One round takes 4.7 seconds: 1 hidden at the left, 0.7 crossing to 40 past the right edge, 3
  // waiting there, then a jump back. The stencil clips the tall rotated strip to the button's
  // shape.
  light->runAction(RepeatForever::create(Sequence::create(Hide::create(), DelayTime::create(1), Show::create(),
                                                          MoveTo::create(0.7f, Vec2(w + 40, h / 2)),
                                                          DelayTime::create(3), Place::create(Vec2(0, h / 2)))));
}

void DoneRvButton::changeToNormal() {
  if (!special) return;
  // Cleared before the animation starts, so a second call returns at once and a click during the
  // swap already asks for the normal unit.
  special = 0;
  using namespace engine;
  // The art changes while the scale is zero, so the player does not see the parts being exchanged.
  // The sweep comes 2 seconds after the button is back at full scale, which it needs to measure
  // its path.
  runAction(Sequence::create(ScaleTo::create(0.17f, 0), CallFunc::create([this] {
                               setBackground(kNormalLook.background, kSwapInsets);
                               if (rewardImage) zorva::picture::show(rewardImage, kNormalLook.reward);
                               if (videoTag) zorva::picture::show(videoTag, kNormalLook.tag);
                               enableOutline(kNormalLook.outline, 3);
                               if (decoration) decoration->removeFromParent();
                               if (particle) particle->removeFromParent();
                               // The pointers are not owning, so they are cleared once their nodes
                               // have been removed; the getters then answer null.
                               decoration = nullptr;
                               particle = nullptr;
                             }),
                             ScaleTo::create(0.17f, 1.0f), DelayTime::create(2),
                             CallFunc::create([this] { enableLightSweep(); })));
  Stats::onEvent("Done_rv_normal_show");
}
