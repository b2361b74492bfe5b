/*
 * Builds the gift box, reveals its rewards and pays them out after a completed video. makeContent
 * draws the rewards once; the same list then fills the box's item slots, the amount labels and the
 * payment, so what is shown is what is credited. The close button, the claim button and
 * claimReward all check claimed_ and isDismissing, so closing and claiming cannot both take
 * effect. showDailyFirstWin checks readiness before it opens the dialog.
 */
#include "game/dialogs/daily_first_win_dialog.h"

#include "app/settings.h"
#include "app/sounds.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/text/label.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/text/label_factory.h"
#include "framework/ui/widgets/spine_animation.h"
#include "game/play/user_data.h"
#include "game/progression/box_reward_dialog.h"
#include "game/progression/coin_manager.h"
#include "game/progression/collect_coin_dialog.h"
#include "game/progression/daily_first_win.h"
#include "platform/stats.h"

using namespace engine;

bool DailyFirstWinDialog::isReady() {
  return firstwin::isReady(engine::clock::wallSeconds(), Settings::getInt(Settings::kLastFirstWinTime, 0),
                           Settings::getInt(Settings::kFirstLaunchTime, 0),
                           UserData::shared()->getCurrentPuzzleIndex());
}

// makeContent leaves content null when the layout fails, which turns the whole init into a
// failure.
bool DailyFirstWinDialog::init(float delay) { return zorva::DialogBase::init(delay) && content; }

void DailyFirstWinDialog::makeContent() {
  bgOpacity = 218;
  content = zorva::makeNodeWithXml(nullptr, "layout/daily_first_win_dialog.xml", nlohmann::json::object());
  if (!content) {
    // Not shown, so today's gift stays for a later win.
    engine::log("[FirstWin] the gift box's layout cannot be built");
    return;
  }
  // From here on today's gift is used up, taken or not.
  Settings::set(Settings::kLastFirstWinTime, static_cast<int>(engine::clock::wallSeconds()));
  const Size visible = Director::getInstance()->getVisibleSize();
  content->setPosition(visible.width / 2, visible.height / 2);
  zorva::enableCascadeOpacityRecursively(content);
  if (auto* title = zorva::findChildById<zorva::SpineAnimation>(content, "spine_title"))
    title->setAnimation(1, "flag_2", false);
  auto* close = zorva::findChildById<zorva::FlatButton>(content, "btn_close");
  if (close) {
    close->setCallBack([this] {
      if (claimed_ || isDismissing()) return;
      Stats::onEvent("daily_first_win_dialog_close");
      video_.cancel();
      dismiss();
    });
    close->setOpacity(0);
    close->setVisible(true);
    // Waits 1.5 s and fades in over 0.8 s, so the button is fully visible 2.3 s after the action
    // starts.
    close->runAction(Sequence::create(DelayTime::create(1.5f), FadeIn::create(0.8f)));
  }
  if (auto* claim = zorva::findChildById<zorva::FlatButton>(content, "btn_claim")) {
    claim->enableAnimate();
    claim->setCallBack([this] {
      if (claimed_ || isDismissing()) return;
      Stats::onEvent("daily_first_win_dialog_click");
      // A video without a reward changes nothing here: the dialog stays and the claim button can
      // be pressed again.
      video_.request(kAdDailyFirstWin, [this](bool rewarded) {
        if (rewarded) claimReward();
      });
    });
  }
  rewards = firstwin::drawRewards();
  // Kept as a plain node too, so that the labels can still be attached when the box is not a
  // skeleton.
  box_ = zorva::findChildById<Node>(content, "spine_box");
  boxSpine = dynamic_cast<zorva::SpineAnimation*>(box_);
  if (boxSpine) {
    boxSpine->setAnimation(1, "box_daily_gift", false);
    for (size_t i = 0; i < rewards.size(); ++i) {
      static const std::map<VirtualItemType, const char*> kItems = {{kCoins, "random_item_4"},
                                                                   {kChange, "random_item_1"},
                                                                   {kHints, "random_item_3"},
                                                                   {kRefresh, "random_item_2"},
                                                                   {kWand, "random_item_5"}};
      // Slots count from 1 while rewards count from 0, so the first reward goes to item1. at()
      // throws for a type the table lacks, so a new reward kind needs an entry above.
      boxSpine->setAttachment("item" + std::to_string(i + 1), kItems.at(rewards[i].type));
    }
  }
  if (boxSpine) {
    followBoxOpening(boxSpine, this, "light_loop_daily_gift", [this] { showRewardsLabel(); });
  } else {
    // A box without a skeleton fires no events: its sound and amounts come in on their own.
    runAction(Sequence::create(DelayTime::create(0.6f), CallFunc::create([] { Sounds::playEffect(Sounds::kBoxGet); }),
                               DelayTime::create(0.3f), CallFunc::create([this] { showRewardsLabel(); })));
  }
  Stats::onEvent("daily_first_win_dialog_show");
}

void DailyFirstWinDialog::showRewardsLabel() {
  if (!box_) return;
  // The position tables hold three entries, hence the bound.
  for (size_t i = 0; i < rewards.size() && i < 3; ++i) {
    const RewardItem& r = rewards[i];
    // Coins show the bare number and tools get an x: 50 coins read 50, 2 hints read x2.
    const std::string text = (r.type == kCoins ? "" : "x") + std::to_string(r.count);
    Label* label = zorva::makeBoldLabel(box_, text, 52, Color4B::WHITE);
    if (!label) continue;
    label->setName("reward_" + std::to_string(i));
    label->enableOutline({95, 48, 10, 255}, 2);
    const Size box = box_->getContentSize();
    // Offsets count from the box's centre, 70 lower than the table says: the first label sits 145
    // left and 140 up, the third in the middle and 270 up.
    label->setPosition(box.width / 2 + kLabelX[i], box.height / 2 + kLabelY[i] - 70);
    label->setLocalZOrder(20);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setOpacity(0);
    label->runAction(FadeIn::create(0.2f));
  }
}

void DailyFirstWinDialog::claimReward() {
  if (claimed_ || isDismissing()) return;
  claimed_ = true;
  // Indexed by the type's numeric value, which must stay below 9. Rewards of the same type add up,
  // so 1 hint and 2 hints become 3 in one slot.
  std::vector<int> counts(9, 0);
  for (const RewardItem& r : rewards) counts[static_cast<size_t>(r.type)] += r.count;
  // The reference held by leave keeps this dialog alive until the collect dialog reports back and
  // the 0.05 s timer has dismissed it.
  engine::RefPtr<DailyFirstWinDialog> self(this);
  auto leave = [self] {
    self->scheduleOnce([self](float) { self->dismiss(); }, 0.05f, "delay_dismiss");
  };
  if (CollectCoinDialog* collect = showCollectAnimation(counts, kWayIaa)) {
    collect->setCallback([leave](int) { leave(); });
    return;
  }
  // No screen for the collect dialog: the rewards are credited all the same.
  for (const RewardItem& r : rewards) CoinManager::shared()->add(r.type, r.count, kWayIaa);
  leave();
}

void DailyFirstWinDialog::onExit() {
  video_.cancel();
  zorva::DialogBase::onExit();
}

DailyFirstWinDialog* showDailyFirstWin() {
  if (!DailyFirstWinDialog::isReady()) return nullptr;
  return zorva::show<DailyFirstWinDialog>();
}

bool showDailyFirstWinBefore(std::function<void()> then) {
  DailyFirstWinDialog* box = showDailyFirstWin();
  // With false, the callback is dropped uncalled and the caller has to go on by itself.
  if (!box) return false;
  box->setOnExitCallback(std::move(then));
  return true;
}
