#include "game/progression/jigsaw_cell_finish_dialog.h"

#include <cstdio>

#include "app/sounds.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/skel/skeleton_animation.h"
#include "engine/skel/skeleton_data.h"
#include "engine/text/label.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/widgets/spine_animation.h"
#include "game/progression/coin_manager.h"
#include "platform/stats.h"

using namespace engine;

void JigsawCellFinishDialog::makeContent() {
  bgOpacity = 218;
  content = zorva::makeNodeWithXml(nullptr, "layout/jigsaw_cell_finish_dialog.xml", nlohmann::json::object());
  if (!content) {
    engine::log("[JigsawReward] the dialog's layout cannot be built");
    return;
  }
  const Size visible = Director::getInstance()->getVisibleSize();
  content->setPosition(visible.width / 2, visible.height / 2);
  zorva::enableCascadeOpacityRecursively(content);
  if (auto* close = zorva::findChildById<zorva::FlatButton>(content, "btn_close")) {
    close->setCallBack([this] { this->close(); });
    close->runAction(Sequence::create(FadeOut::create(0), Show::create(), DelayTime::create(1.5f), FadeIn::create(0.8f)));
  }
  claimButton_ = zorva::findChildById<zorva::FlatButton>(content, "btn_claim");
  if (claimButton_) claimButton_->setCallBack([this] { claim(); });
  if (auto* label = zorva::findChildById<Label>(content, "label_coin")) label->setString(std::to_string(getBaseCoinNum()));
  playPointMoveAnims();
  Stats::onEvent("Ad_jigsaw_sliding_show");
}

void JigsawCellFinishDialog::playPointMoveAnims() {
  claimPressed_ = false;
  slider_ = content ? zorva::findChildById<Node>(content, "slide_spine") : nullptr;
  if (auto* spine = dynamic_cast<zorva::SpineAnimation*>(slider_)) {
    spine->setAnimation(1, "animation", true);
    if (skel::SkeletonAnimation* skeleton = spine->getSkeleton())
      skeleton->setEventListener([this](skel::TrackEntry*, skel::Event* e) {
        if (e && e->data) onSlideEvent(e->data->name);
      });
  }
}

void JigsawCellFinishDialog::stopPointMoveAnims() {
  if (auto* spine = dynamic_cast<zorva::SpineAnimation*>(slider_))
    if (skel::SkeletonAnimation* skeleton = spine->getSkeleton()) skeleton->setTimeScale(0);
}

void JigsawCellFinishDialog::onSlideEvent(const std::string& name) {
  const int before = multiplier_;
  if (name == "times2") multiplier_ = 2;
  else if (name == "times3") multiplier_ = 3;
  else if (name == "times4") multiplier_ = 4;
  else if (name == "times5") multiplier_ = 5;
  if (claimButton_) {
    char text[24];
    std::snprintf(text, sizeof text, " +%d", getBaseCoinNum() * multiplier_);
    claimButton_->setText(text);
  }
  if (claimPressed_) stopPointMoveAnims();
  if (multiplier_ != before) Sounds::playEffect(Sounds::kTik);
}

void JigsawCellFinishDialog::close() {
  if (reported_ || isDismissing()) return;
  reported_ = true;
  video_.cancel();
  Stats::onEvent("Jigsaw_sliding_resault_1");
  notifyCallback(getBaseCoinNum());
  dismiss();
}

void JigsawCellFinishDialog::claim() {
  if (reported_) return;
  Stats::onEvent("jigsaw_cell_finish_dialog_click");
  claimPressed_ = true;
  video_.request(kAdJigsawSliding, [this](bool rewarded) {
    if (rewarded) claimReward();
  });
}

void JigsawCellFinishDialog::claimReward() {
  if (reported_) return;
  reported_ = true;
  const int m = multiplier_;
  const int amount = getBaseCoinNum() * m;
  // The base coins came with the piece; the video's share is credited now.
  if (m > 1) CoinManager::shared()->add(kCoins, amount - getBaseCoinNum(), kWayIaa);
  if (auto* label = content ? zorva::findChildById<Label>(content, "label_coin") : nullptr)
    label->setString(std::to_string(amount));
  auto* blocker = zorva::make<zorva::ShallowTouches>(this);
  scheduleOnce(
      [this, blocker, amount, m](float) {
        if (blocker) blocker->removeFromParent();
        notifyCallback(amount);
        char name[40];
        std::snprintf(name, sizeof name, "Jigsaw_sliding_resault_%d", m);
        Stats::onEvent(name);
        dismiss();
      },
      1.f, "delay_send_reward");
}
