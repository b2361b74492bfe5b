/*
 * Runs a prize wheel from the press of the spin button to the handover of the prize. startLottery
 * draws the sector first and then queues animations that end on it, so the motion never decides
 * the result. Timed actions lead on to showSelectLight and stopLottery, which shows the collect
 * dialog and either prepares the video spin or dismisses the wheel. spinIndex is 0 for the free
 * spin and 1 for the video spin; spinning_ is true from startLottery to stopLottery and blocks the
 * buttons' actions meanwhile.
 */
#include "game/dialogs/turntable_dialog.h"

#include <cmath>

#include "app/resource_manager.h"
#include "app/sounds.h"
#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/actions/frame_animate.h"
#include "engine/base/log.h"
#include "engine/render/frame_animation.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/picture/picture_names.h"
#include "framework/ui/text/label_factory.h"
#include "framework/ui/widgets/spine_animation.h"
#include "game/progression/coin_manager.h"
#include "game/progression/collect_coin_dialog.h"
#include "game/progression/lucky_spin.h"
#include "platform/stats.h"

using namespace engine;

namespace {

constexpr const char* kSheet = "res/turntable";
constexpr const char* kLightOff = "turntable/img_light_off.png";
constexpr const char* kLightOn = "turntable/img_light_on.png";
constexpr float kPi = 3.1415926f;

// A light's tag holds its state, 0 for off and 1 for on. Both switches return when the tag already
// matches, so the picture is swapped only on a real change.
void turnOnLight(Sprite* light) {
  if (light->getTag() != 0) return;
  zorva::picture::show(light, kLightOn);
  light->setTag(1);
}

void turnOffLight(Sprite* light) {
  if (light->getTag() != 1) return;
  zorva::picture::show(light, kLightOff);
  light->setTag(0);
}

}  // namespace

bool TurntableDialog::init(bool freeSpin) {
  // Set before the base init, because makeContent reads spinIndex to choose which show event to
  // report.
  spinIndex = freeSpin ? 0 : 1;
  openedFromMap = !freeSpin;
  ResourceManager::shared()->requestResource(kSheet);
  sheetHeld_ = true;
  const bool built = zorva::DialogBase::init(0.f);
  if (!built || !content || !spinBoard) {
    if (built) engine::log("[Turntable] the wheel's layout cannot be built");
    // A wheel that failed its init never enters the scene, so onExit would not release it.
    ResourceManager::shared()->releaseResource(kSheet);
    sheetHeld_ = false;
    return false;
  }
  updateUI();
  return true;
}

void TurntableDialog::makeContent() {
  setName("turntable_dialog");
  // Must come before initReward, which reads one prize for each sector. The prizes are drawn once
  // per wheel, so the video spin plays for the same set as the free one.
  randRewards();
  content = zorva::makeNodeWithXml(nullptr, "layout/turntable_dialog.xml", nlohmann::json::object());
  if (!content) return;
  bgOpacity = 255;
  const Size visible = Director::getInstance()->getVisibleSize();
  content->setPosition(visible.width / 2, visible.height / 2);
  spinBg = zorva::findChildById<Node>(content, "spin_bg");
  centerFace = zorva::findChildById<Node>(content, "center_face");
  spinBoard = zorva::findChildById<Node>(content, "spin_board");
  pointer = zorva::findChildById<zorva::SpineAnimation>(content, "pointer");
  if (!spinBoard) return;
  initReward();
  if (spinBg) initLights(spinBg, 40, 333, 0, outsideLights);
  if (centerFace) initLights(centerFace, 16, 77, 2, insideLights);
  spinButton_ = zorva::findChildById<zorva::FlatButton>(content, "btn_spin");
  infoButton_ = zorva::findChildById<zorva::FlatButton>(content, "btn_info");
  if (spinButton_) spinButton_->setCallBack([this] { onSpinClick(); });
  if (auto* close = zorva::findChildById<zorva::FlatButton>(content, "btn_claim"))
    close->setCallBack([this] {
      if (spinning_ || isDismissing()) return;
      Stats::onEvent("spin_close");
      // Drops a pending video request before leaving, so its outcome cannot start a spin on a
      // closing wheel.
      video_.cancel();
      dismiss();
    });
  if (infoButton_)
    infoButton_->setCallBack([this] {
      if (spinning_) return;
      Stats::onEvent("spin_info_click");
      zorva::show<TurntableDescDialog>();
    });
  Stats::onEvent(spinIndex != 0 ? "Ad_spin_show" : "spin_free_show");
}

// The content stays at scale 0 during the delay, jumps to 0.2, overshoots to 1.15 and settles at 1
// after another 0.32 seconds. stopAllActions affects the dialog's own actions, not those just
// started on the content, and has to come before the new fade.
void TurntableDialog::showEnterAnimation(float delay) {
  if (!content) return;
  content->setOpacity(0);
  content->setScale(0);
  content->runAction(Spawn::create(Sequence::create(DelayTime::create(delay), ScaleTo::create(0, 0.2f),
                                                    ScaleTo::create(0.16f, 1.15f), ScaleTo::create(0.16f, 1.0f)),
                                   FadeIn::create(0.3f)));
  setOpacity(0);
  stopAllActions();
  runAction(Sequence::create(DelayTime::create(delay), FadeTo::create(0.15f, bgOpacity)));
}

void TurntableDialog::onExit() {
  // The request's callback captures this wheel, so it is cancelled before anything else is torn
  // down.
  video_.cancel();
  zorva::DialogBase::onExit();
  if (sheetHeld_) ResourceManager::shared()->releaseResource(kSheet);
  sheetHeld_ = false;
}

// Does nothing while the free spin is unused. Otherwise the close button fades in late, reaching
// full opacity after 1.2 + 0.8 = 2 seconds.
void TurntableDialog::updateUI() {
  if (spinIndex == 0) return;
  if (spinButton_) {
    spinButton_->setIcon("common/img_video.png", "");
    spinButton_->setText(zorva::L_STR("SPIN"));
    spinButton_->enableAnimate();
  }
  if (auto* close = zorva::findChildById<Node>(content, "btn_claim")) {
    close->setVisible(true);
    close->setOpacity(0);
    close->runAction(Sequence::create(DelayTime::create(1.2f), FadeIn::create(0.8f)));
  }
}

void TurntableDialog::randRewards() { rewards = luckyspin::drawPrizes(); }

void TurntableDialog::randomAnswer() { selectedIndex = luckyspin::drawSector(); }

float TurntableDialog::getTargetAngle() {
  // Prizes are laid out by angle from the top of the disc, so turning it by 360 minus an offset
  // brings that offset to the top: an offset of 100 gives 260.
  return static_cast<float>(360 - luckyspin::drawStopOffset(selectedIndex < 0 ? 0 : selectedIndex));
}

void TurntableDialog::onSpinClick() {
  if (spinning_ || isDismissing()) return;
  if (spinIndex == 0) {
    Stats::onEvent("spin_free_click");
    startLottery();
    return;
  }
  if (openedFromMap) Stats::onEvent("Ad_spin_click_from_jigsaw");
  // One request at a time; its outcome is this wheel's alone.
  video_.request(kAdSpin, [this](bool rewarded) {
    // The wheel may have begun to close while the video played, so that is tested again here.
    if (rewarded && !isDismissing()) startLottery();
  });
}

bool TurntableDialog::startLottery() {
  if (spinning_ || !spinBoard) return false;
  spinning_ = true;
  touchBlocker = zorva::make<zorva::ShallowTouches>(this);
  // The highlight of the previous spin is still on the disc when the video spin follows the free
  // one.
  if (selectLight) {
    selectLight->removeFromParent();
    selectLight = nullptr;
  }
  showRunningLightAnim(outsideLights);
  showRunningLightAnim(insideLights);
  randomAnswer();
  stopAngle_ = getTargetAngle();

  // Paid now, shown when the disc stops.
  const RewardItem& prize = rewards[static_cast<size_t>(selectedIndex)];
  // One slot for each reward type value, with just the drawn type filled in.
  std::vector<int> counts(9, 0);
  counts[static_cast<size_t>(prize.type)] = prize.count;
  const EventWay way = spinIndex == 0 ? kWayFree : kWayIaa;
  prize_ = showCollectAnimation(counts, way);
  if (prize_) {
    prize_->setVisible(false);
  } else {
    // Without a collect dialog to carry the prize, it is added directly, so the drawn sector is
    // still paid.
    CoinManager::shared()->add(prize.type, prize.count, way);
  }

  selectLight = zorva::picture::makeSprite("turntable/luckyspin_select.png");
  if (selectLight) {
    selectLight->setAnchorPoint({1, 0});
    const Size board = spinBoard->getContentSize();
    selectLight->setPosition(board.width / 2, board.height / 2);
    // The picture hangs by its lower right corner from the disc's centre and so extends back from
    // its rotation. The angle is therefore the sector's far edge: with eight sectors of 45
    // degrees, index 2 gives 135, and the light covers 90 to 135.
    selectLight->setRotation(static_cast<float>(kTurntableSectorDegrees * selectedIndex + kTurntableSectorDegrees));
    selectLight->setVisible(false);
    spinBoard->addChild(selectLight);
  }
  if (pointer) pointer->setAnimation(1, "spin_pointer", false);
  Sounds::playEffect(Sounds::kTurntableWheel);

  // These three run side by side on the disc. It speeds up through two turns in 1.2 seconds, moves
  // to stopAngle_ in 0.5, holds for 0.3 and makes two more turns in 3, ending at 5.0 seconds.
  // Whole turns leave the stop angle unchanged, and RotateTo is absolute, so a second spin does
  // not depend on where the first one ended.
  spinBoard->runAction(EaseCurve<tween::Curve::QuintIn>::create(RotateBy::create(1.2f, 720)));
  spinBoard->runAction(Sequence::create(DelayTime::create(0.9f), CallFunc::create([this] { showKeyAnim(); })));
  spinBoard->runAction(Sequence::create(
      DelayTime::create(1.2f), RotateTo::create(0.5f, stopAngle_), DelayTime::create(0.3f),
      EaseCurve<tween::Curve::CircOut>::create(RotateBy::create(3.f, 720))));
  // Fires 0.1 seconds before the disc's last action ends, when the easing has less than half a
  // degree left to turn.
  runAction(Sequence::create(DelayTime::create(4.9f), CallFunc::create([this] {
                               showStopLightAnim(outsideLights);
                               showStopLightAnim(insideLights);
                               showSelectLight();
                             })));
  return true;
}

void TurntableDialog::showKeyAnim() {
  Sprite* key = zorva::picture::makeSprite("turntable/luckyspin_draw_key_1.png");
  if (!key) return;
  const Size board = spinBoard->getContentSize();
  key->setName("spin_key");
  key->setPosition(board.width / 2, board.height / 2);
  key->setOpacity(0);
  spinBoard->addChild(key, 200);
  // The frames come from the wheel's sheet when it is loaded, else from their own files.
  std::vector<SpriteFrame*> frames;
  for (const char* name : {"turntable/luckyspin_draw_key_1.png", "turntable/luckyspin_draw_key_2.png"})
    if (SpriteFrame* frame = zorva::picture::frameOrFile(name)) frames.push_back(frame);
  key->runAction(FadeIn::create(0.3f));
  if (!frames.empty()) key->runAction(RepeatForever::create(FrameAnimate::create(FrameAnimation::create(frames, 0.05f))));
  // Together with the 0.9 seconds before this method runs, the key is gone 2.4 seconds into the
  // spin.
  key->runAction(Sequence::create(DelayTime::create(1.1f), FadeOut::create(0.4f)));
}

void TurntableDialog::showSelectLight() {
  if (!selectLight) {
    // Waits as long as the blinking below, 5 x 0.1 + 0.2 = 0.7 seconds, so the spin ends at the
    // same time with or without the highlight.
    runAction(Sequence::create(DelayTime::create(0.7f), CallFunc::create([this] { stopLottery(); })));
    return;
  }
  selectLight->setVisible(true);
  selectLight->setOpacity(0);
  selectLight->runAction(Sequence::create(FadeIn::create(0.1f), FadeOut::create(0.1f), FadeIn::create(0.1f),
                                          FadeOut::create(0.1f), FadeIn::create(0.1f), DelayTime::create(0.2f),
                                          CallFunc::create([this] { stopLottery(); })));
}

// Clears spinning_ and the touch blocker first, so the wheel can take input again before the prize
// is shown. A call with no spin running returns at once.
void TurntableDialog::stopLottery() {
  if (!spinning_) return;
  spinning_ = false;
  if (touchBlocker) {
    touchBlocker->removeFromParent();
    touchBlocker = nullptr;
  }
  CollectCoinDialog* shown = prize_.get();
  prize_ = nullptr;
  if (shown && shown->getParent()) {
    shown->setVisible(true);
    shown->showEnterAnimation(0);
    shown->setPositionY(shown->getPositionY() + 100);
  }
  if (spinIndex == 0) {
    spinIndex = 1;
    Stats::onEvent("Ad_spin_show");
    // The callback outlives this call and may run after the wheel has left the scene, so it holds
    // a reference that keeps the wheel alive.
    engine::RefPtr<TurntableDialog> self(this);
    auto next = [self] {
      self->updateUI();
      for (zorva::FlatButton* b : {self->spinButton_, self->infoButton_})
        if (b) {
          b->setEnabled(true);
          b->setOpacity(0);
          b->runAction(FadeIn::create(0.2f));
        }
    };
    if (shown) {
      // The video spin is offered once the collect dialog reports back, or at once if there is
      // none.
      shown->setCallback([next](int) { next(); });
    } else {
      next();
    }
    return;
  }
  // The video spin was the last one: claiming its prize closes the wheel.
  engine::RefPtr<TurntableDialog> self(this);
  auto close = [self] {
    if (!self->isDismissing()) self->dismiss();
  };
  if (shown) {
    shown->setCallback([close](int) { close(); });
  } else {
    close();
  }
}

// Finds the wheel by the name makeContent gives it, and only as a direct child of the running
// scene.
TurntableDialog* TurntableDialog::getCurrent() {
  Scene* scene = Director::getInstance()->getRunningScene();
  return scene ? dynamic_cast<TurntableDialog*>(scene->getChildByName("turntable_dialog")) : nullptr;
}

void TurntableDialog::initReward() {
  const Size board = spinBoard->getContentSize();
  for (int i = 0; i < kTurntableSectorCount; ++i) {
    const RewardItem& prize = rewards[static_cast<size_t>(i)];
    Node* node = Node::create();
    const auto icon = kTurntableRewardIcons.find(prize.type);
    if (icon != kTurntableRewardIcons.end())
      if (Sprite* s = zorva::picture::makeSprite(icon->second)) {
        s->setScale(0.75f);
        node->addChild(s);
      }
    if (Label* count = zorva::makeBoldLabel(node, std::to_string(prize.count), 56, {255, 253, 237, 255})) {
      count->setName("count");
      count->enableOutline({112, 55, 31, 255}, 2);
      count->setPositionY(-100);
    }
    // The middle of the sector, measured from the top. With eight sectors, sector 0 is at 22.5
    // degrees, about 89 to the right of the centre and 215 above it. The node is turned by the
    // same angle, so its count, 100 below the icon, lies towards the centre.
    const float deg = (i + 0.5f) * kTurntableSectorDegrees;
    const float rad = deg * kPi / 180;
    node->setName("prize_" + std::to_string(i));
    node->setRotation(deg);
    node->setPosition(board.width / 2 + std::sin(rad) * 233, board.height / 2 + std::cos(rad) * 233);
    spinBoard->addChild(node, 100);
  }
}

// Spaces the lights evenly from the top: 40 lights are 9 degrees apart, so number 10 is level with
// the centre at the far side. They are stored in ring order, which the alternating blink relies
// on.
void TurntableDialog::initLights(Node* parent, int count, float radius, float dy, std::vector<Sprite*>& out) {
  const Size size = parent->getContentSize();
  for (int i = 0; i < count; ++i) {
    Sprite* light = zorva::picture::makeSprite(kLightOff);
    if (!light) return;
    const float rad = (360.f / count) * i * kPi / 180;
    light->setPosition(size.width / 2 + std::sin(rad) * radius, size.height / 2 + std::cos(rad) * radius + dy);
    light->setTag(0);
    parent->addChild(light, 100);
    out.push_back(light);
  }
}

// Every cycle lasts 0.4 seconds. Even lights are on for the first 0.2 and odd ones for the second,
// so neighbours alternate; both rings have an even count, so this also holds where they close.
void TurntableDialog::showRunningLightAnim(const std::vector<Sprite*>& lights) {
  for (size_t k = 0; k < lights.size(); ++k) {
    Sprite* light = lights[k];
    const bool odd = k % 2 == 1;
    light->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(odd ? 0.2f : 0.f), CallFunc::create([light] { turnOnLight(light); }), DelayTime::create(0.2f),
        CallFunc::create([light] { turnOffLight(light); }), DelayTime::create(odd ? 0.f : 0.2f))));
  }
}

void TurntableDialog::showStopLightAnim(const std::vector<Sprite*>& lights) {
  for (Sprite* light : lights) {
    // Ends the endless blink first, then starts from off. The lights flash on at 0, 0.2 and 0.4
    // seconds and stay lit after the last.
    light->stopAllActions();
    turnOffLight(light);
    auto on = [light] { turnOnLight(light); };
    auto off = [light] { turnOffLight(light); };
    light->runAction(Sequence::create(CallFunc::create(on), DelayTime::create(0.1f), CallFunc::create(off),
                                      DelayTime::create(0.1f), CallFunc::create(on), DelayTime::create(0.1f),
                                      CallFunc::create(off), DelayTime::create(0.1f), CallFunc::create(on)));
  }
}

bool TurntableDescDialog::init() {
  if (!PopupBase::init({622, 622}, 0)) return false;
  setTitle(zorva::L_STR("LUCKY SPIN"));
  if (auto* frame = getFrame()) frame->setPositionY(frame->getPositionY() + 80);
  Stats::onEvent("Chest_desc_show");
  return true;
}

void TurntableDescDialog::makeContent() {
  content = zorva::makeNodeWithXml(nullptr, "layout/turntable_desc_dialog.xml", nlohmann::json::object());
  if (!content) return;
  if (auto* ok = zorva::findChildById<zorva::FlatButton>(content, "btn_ok")) ok->setCallBack([this] { dismiss(); });
}
