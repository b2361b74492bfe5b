#include "game/progression/collect_coin_dialog.h"

#include <string>

#include <nlohmann/json.hpp>

#include "app/sounds.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/xml_layout.h"
#include "game/progression/coin_manager.h"

namespace {

constexpr const char* kRowLayout = "layout/collect_item.xml";
// Above the other popups, which show() puts at 500.
constexpr int kCollectLocalZ = 600;

void centreOnVisible(engine::Node* node) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  node->setPosition(visible.width / 2, visible.height / 2);
}

CollectCoinDialog* raise(CollectCoinDialog* dialog) {
  if (dialog) dialog->setLocalZOrder(kCollectLocalZ);
  return dialog;
}

}  // namespace

// ---- CollectItem

bool CollectItem::init(VirtualItemType type, int n) {
  if (!engine::Node::init()) return false;
  const char* icon = CollectCoinDialog::itemIcon(type);
  engine::Node* tree = zorva::makeNodeWithXml(
      this, kRowLayout, nlohmann::json{{"icon", icon ? icon : ""}, {"amount", std::to_string(n)}});
  if (!tree) {
    engine::log("[Collect] the row layout %s cannot be built", kRowLayout);
    return false;
  }
  tree->setPosition(0, 0);
  setCascadeOpacityEnabled(true);
  return true;
}

// ---- CollectCoinDialog

const char* CollectCoinDialog::itemIcon(VirtualItemType type) {
  switch (type) {
    case kCoins: return "done/img_coin_xl.png";
    case kChange: return "common/img_change.png";
    case kHints: return "common/img_hint.png";
    case kRefresh: return "common/img_refresh.png";
    case kWand: return "common/img_wand.png";
    default: return nullptr;
  }
}

engine::Vec2 CollectCoinDialog::rowPosition(int i, int n) {
  if (n == 1) return {0, 100};
  if (n == 3) {
    constexpr float kThree[3][2] = {{0, 150}, {100, -100}, {-100, -100}};
    return {kThree[i][0], kThree[i][1]};
  }
  // Two to a line, 250 apart: the four-row layout, which two rows and more than four extend.
  return {i % 2 == 1 ? 100.f : -100.f, 150.f - static_cast<float>(i / 2) * 250.f};
}

bool CollectCoinDialog::init(int n, EventWay way) { return init(n, way, false); }

bool CollectCoinDialog::init(int n, EventWay way, bool alreadyCredited) {
  items_ = {{kCoins, n}};
  way_ = way;
  credited_ = alreadyCredited;
  return DialogBase::init(0);
}

bool CollectCoinDialog::init(const std::vector<int>& counts, EventWay way) {
  items_.clear();
  for (size_t i = 0; i < counts.size(); ++i)
    if (counts[i] > 0) items_[static_cast<VirtualItemType>(i)] = counts[i];
  way_ = way;
  return DialogBase::init(0);
}

void CollectCoinDialog::makeContent() {
  using namespace engine;
  bgOpacity = kDimOpacity;
  const Size visible = Director::getInstance()->getVisibleSize();
  content = Node::create();
  content->setContentSize(visible);
  content->setAnchorPoint({0.5f, 0.5f});
  centreOnVisible(content);
  const Vec2 centre{visible.width / 2, visible.height / 2};

  const int n = static_cast<int>(items_.size());
  int i = 0;
  for (const auto& [type, count] : items_) {
    if (auto* row = zorva::make<CollectItem>(content, type, count)) row->setPosition(centre + rowPosition(i, n));
    ++i;
  }
  // Credited now: the rows only show what the store already holds. A count below 1 pays
  // nothing, so no reward path can take items away.
  if (!credited_)
    for (const auto& [type, count] : items_)
      if (count > 0) CoinManager::shared()->add(type, count, way_);
  Sounds::playEffect(Sounds::kBuyItemSucc);

  claim_ = zorva::make<zorva::FlatButton>(content, "");
  if (!claim_) return;
  claim_->setName("btn_claim");
  claim_->setContentSize({300, 100});
  claim_->setText(zorva::L_STR("CLAIM"), 40);
  claim_->enableBold();
  claim_->enableUnderline();
  claim_->setTextColor({223, 167, 104, 255});
  claim_->enableOutline({71, 59, 192, 3}, 3);
  claim_->setPosition(centre + Vec2{0, -447});
  claim_->runAction(Sequence::create(Hide::create(), DelayTime::create(0.2f), FadeOut::create(0), Show::create(),
                                     FadeIn::create(0.3f)));
  claim_->setCallBack([this] { claim(); });
}

void CollectCoinDialog::claim() {
  if (isDismissing()) return;
  notifyCallback(kClaimed);
  if (claim_) claim_->setVisible(false);
  dismiss();
}

// ---- Entry points

CollectCoinDialog* showCollectAnimation(int n, EventWay way) { return raise(zorva::show<CollectCoinDialog>(n, way)); }

CollectCoinDialog* showCollectedCoins(int n, EventWay way) {
  return raise(zorva::show<CollectCoinDialog>(n, way, true));
}

CollectCoinDialog* showCollectAnimation(const std::vector<int>& counts, EventWay way) {
  return raise(zorva::show<CollectCoinDialog>(counts, way));
}
