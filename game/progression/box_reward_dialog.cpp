/*
 * Shows a box opening, fades in the amounts of its items and credits them once, plain or doubled.
 * init stores the offer, makeContent builds the layout and wires the buttons, and playAnimOpen
 * starts the skeleton, whose "label_show" event brings up the amounts through showRewardsLabel.
 * Both buttons end in claimRewards, where claimed_ lets a single claim through; the doubled path
 * first needs a rewarded video. Crediting comes before the callback and the dismissal.
 */
#include "game/progression/box_reward_dialog.h"

#include <cstdio>

#include "app/sounds.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/render/particle_system.h"
#include "engine/scene/director.h"
#include "engine/skel/skeleton_animation.h"
#include "engine/skel/skeleton_data.h"
#include "engine/text/label.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/text/label_factory.h"
#include "framework/ui/widgets/spine_animation.h"
#include "game/progression/coin_manager.h"
#include "game/progression/reward_box.h"
#include "platform/stats.h"

using namespace engine;

namespace {

const char* dialogAttachment(VirtualItemType type) {
  switch (type) {
    case kCoins: return "random_item_4";
    case kChange: return "random_item_1";
    case kHints: return "random_item_3";
    case kRefresh: return "random_item_2";
    default: return nullptr;  // the wand has none: its slot stays empty
  }
}

// Where amount i of n sits before showRewardsLabel lowers it by 70. Needs 0 <= i < n and n <= 4,
// which the cut in init ensures. For n = 3 the third amount is at (0, 480), above and between the
// other two.
Vec2 labelPosition(int n, int i) {
  static const Vec2 k1[] = {{0, 340}};
  static const Vec2 k2[] = {{-110, 340}, {110, 340}};
  static const Vec2 k3[] = {{-110, 340}, {110, 340}, {0, 480}};
  static const Vec2 k4[] = {{-90, 420}, {90, 420}, {-170, 270}, {170, 270}};
  const Vec2* t = n <= 1 ? k1 : n == 2 ? k2 : n == 3 ? k3 : k4;
  return t[i];
}

const char* showEvent(kAdUnit unit) {
  switch (unit) {
    case kAdMiniEventBox1: return "Ad_mini_event_reward_box1_show";
    case kAdMiniEventBox2: return "Ad_mini_event_reward_box2_show";
    case kAdMiniEventBox3: return "Ad_mini_event_reward_box3_show";
    default: return "Ad_rewardx2_show";
  }
}

}  // namespace

bool BoxRewardDialog::init(kAdUnit unit, const std::vector<RewardItem>& items, BoxType type) {
  // Stored before the base init so that makeContent, which reads the unit and the items and picks
  // the animation by type, finds them set.
  unit_ = unit;
  type_ = type;
  items_ = items;
  if (items_.size() > kMaxItems) items_.resize(kMaxItems);
  return zorva::DialogBase::init(0);
}

std::string BoxRewardDialog::getAnimationName() const {
  // Indexed by BoxType, so the order must follow the enum. A type outside it falls back to the
  // normal box; kRed with two items gives "box_red_open_2".
  static const char* kPrefix[] = {"box_normal_open_", "gift_open_", "box_red_open_"};
  const int t = type_ >= kNormal && type_ <= kRed ? type_ : kNormal;
  return kPrefix[t] + std::to_string(items_.size());
}

void BoxRewardDialog::makeContent() {
  bgOpacity = 221;
  content = zorva::makeNodeWithXml(nullptr, "layout/reward_dialog.xml", nlohmann::json::object());
  if (!content) {
    engine::log("[BoxReward] the dialog's layout cannot be built");
    return;
  }
  const Size visible = Director::getInstance()->getVisibleSize();
  content->setPosition(visible.width / 2, visible.height / 2);
  auto* x2 = zorva::findChildById<zorva::FlatButton>(content, "btn_x2");
  auto* claim = zorva::findChildById<zorva::FlatButton>(content, "btn_claim");
  if (x2)
    x2->setCallBack([this] {
      // Checked at the tap, not when wiring: the same button may be pressed after a claim has been
      // made or when the dialog has no video unit.
      if (unit_ == kAdUnitNone || claimed_) return;
      video_.request(unit_, [this](bool rewarded) {
        // A video that ends without a reward changes nothing here, so the plain claim remains open
        // to the player.
        if (rewarded) claimRewards(true);
      });
    });
  if (claim) claim->setCallBack([this] { claimRewards(false); });
  box_ = zorva::findChildById<Node>(content, "spine_box");
  playAnimOpen();
  // The buttons appear 1.3 seconds after the opening starts. The doubling button joins in only
  // when there is a video unit; otherwise the claim button stands alone and takes a different text
  // colour.
  scheduleOnce(
      [this, x2, claim](float) {
        if (claim) {
          claim->setVisible(true);
          claim->setOpacity(0);
          claim->runAction(FadeIn::create(0.2f));
        }
        if (unit_ != kAdUnitNone && x2) {
          x2->setVisible(true);
          x2->setOpacity(0);
          x2->runAction(FadeIn::create(0.2f));
          x2->enableAnimate();
        } else if (claim) {
          claim->setTextColor(Color4B(223, 167, 104, 255));
        }
      },
      1.3f, "show_buttons");
  Stats::onEvent(showEvent(unit_));
}

void BoxRewardDialog::playAnimOpen() {
  // Null both when the layout has no "spine_box" node and when that node is of another type.
  auto* spine = dynamic_cast<zorva::SpineAnimation*>(box_);
  if (!spine) {
    // Without the skeleton its events never come: the amounts show at once.
    showRewardsLabel();
    return;
  }
  const int n = static_cast<int>(items_.size());
  // The opening plays once on track 1, while followBoxOpening later loops the light on track 2, so
  // the light does not replace the opening.
  spine->setAnimation(1, getAnimationName(), false);
  for (int i = 0; i < n; ++i) {
    const char* a = dialogAttachment(items_[static_cast<size_t>(i)].type);
    // The skeleton's slots count from 1: items_[0] goes to "item1".
    spine->setAttachment("item" + std::to_string(i + 1), a ? a : "");
  }
  followBoxOpening(spine, this, "light_loop_" + std::to_string(n), [this] { showRewardsLabel(); });
}

void followBoxOpening(zorva::SpineAnimation* box, Node* host, const std::string& light,
                      std::function<void()> showLabels) {
  skel::SkeletonAnimation* skeleton = box->getSkeleton();
  if (!skeleton) return;
  // The box and its skeleton live inside the host, so both are there whenever the skeleton fires.
  skeleton->setEventListener([box, host, light, showLabels = std::move(showLabels)](skel::TrackEntry*, skel::Event* e) {
    if (!e || !e->data) return;
    const std::string& name = e->data->name;
    if (name == "loop_show") {
      box->setAnimation(2, light, true);
      if (auto* p = ParticleSystem::create("particle/box_open_star.plist")) {
        // The box may be nested at any depth, so its origin goes through world space into the
        // host's space. The 170 is added afterwards and is therefore measured in the host's units.
        p->setPosition(host->convertToNodeSpace(box->convertToWorldSpace(Vec2())) + Vec2(0, 170));
        host->addChild(p);
      }
    } else if (name == "sound_show") {
      Sounds::playEffect(Sounds::kBoxGet);
    } else if (name == "label_show") {
      if (showLabels) showLabels();
    }
  });
}

void BoxRewardDialog::showRewardsLabel() {
  Node* parent = box_ ? box_ : content;
  // A repeated "label_show" event finds labels_ filled and adds no second set of amounts.
  if (!parent || !labels_.empty()) return;
  const int n = static_cast<int>(items_.size());
  for (int i = 0; i < n; ++i) {
    Label* l = zorva::makeBoldLabel(parent, rewardAmountText(items_[static_cast<size_t>(i)]), 52, Color4B::WHITE);
    if (!l) continue;
    l->enableOutline(Color4B(95, 48, 10, 255), 2);
    l->setAnchorPoint({0.5f, 0.5f});
    // With two items the first amount lands at (-110, 340 - 70) = (-110, 270) in the parent's
    // space.
    l->setPosition(labelPosition(n, i) + Vec2(0, -70));
    l->setLocalZOrder(20);
    l->setOpacity(0);
    l->runAction(FadeIn::create(0.2f));
    labels_.push_back(l);
  }
}

void BoxRewardDialog::claimRewards(bool doubled) {
  if (claimed_) return;
  // Set before anything is credited, so a second tap or a late video answer returns at the check
  // above.
  claimed_ = true;
  if (!doubled) video_.cancel();
  // Laid over the dialog's other children to hold touches while the doubled amounts play and the
  // dialog leaves.
  if (auto* blocker = zorva::make<zorva::ShallowTouches>(this)) blocker->setLocalZOrder(1000);
  if (doubled) {
    for (size_t i = 0; i < labels_.size() && i < items_.size(); ++i) {
      char text[24];
      std::snprintf(text, sizeof text, "+%d", 2 * items_[i].count);
      labels_[i]->setString(text);
      // The growth takes 0.2 + 0.1 + 0.2 = 0.5 seconds and so ends well within the 1.5 seconds
      // before the doubled claim closes the dialog.
      labels_[i]->runAction(Sequence::create(DelayTime::create(0.2f), ScaleTo::create(0.1f, 2.5f), ScaleTo::create(0.2f, 1.2f)));
    }
    for (const char* id : {"btn_x2", "btn_claim"})
      if (Node* b = content ? zorva::findChildById<Node>(content, id) : nullptr) b->runAction(FadeOut::create(0.05f));
  }
  // Credited at once, without waiting for the animation: a dialog torn down during the 1.5 seconds
  // has already paid. A count of 25 is added as one 50 with kWayIaa when doubled, or as 25 with
  // kWayFree.
  for (const RewardItem& item : items_)
    CoinManager::shared()->add(item.type, doubled ? 2 * item.count : item.count, doubled ? kWayIaa : kWayFree);
  // The callback is told before dismiss starts the dialog's departure.
  auto finish = [this] {
    notifyCallback(1);
    dismiss();
  };
  if (doubled)
    scheduleOnce([finish](float) { finish(); }, 1.5f, "claim_done");
  else
    finish();
}

void BoxRewardDialog::showExitAnimation() {
  // Opacity has to cascade first, or fading the dialog node would leave its descendants fully
  // visible. The content is removed at 0.25 seconds, ahead of the dialog itself at 0.3.
  zorva::enableCascadeOpacityRecursively(this);
  if (content) content->runAction(Sequence::create(FadeOut::create(0.25f), RemoveSelf::create()));
  runAction(Sequence::create(FadeOut::create(0.3f), RemoveSelf::create()));
}
