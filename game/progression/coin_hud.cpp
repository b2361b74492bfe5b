/*
 * Draws the coin count and keeps it in step with CoinManager. A counter enters a shared list and
 * registers as a listener when constructed, and undoes both when destroyed; the last entry in the
 * list is the current one, which answers a refused spend with a shake. Item changes arrive in
 * onVirtualItemChanged, which compares the store's count with the number on the label and either
 * jumps down or counts up.
 */
#include "game/progression/coin_hud.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "engine/actions/action_interval.h"
#include "engine/actions/tween.h"
#include "engine/render/clipping_node.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/services/util/nodes.h"
#include "framework/services/util/screen.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/widgets/progress_widgets.h"
#include "game/progression/coin_manager.h"

namespace {

constexpr const char* kBackground = "hud/label_hud.png";
constexpr const char* kCoinIcon = "hud/icon_coins.png";
constexpr float kCountUpSeconds = 0.5f;
constexpr int kShopGlobalZ = 600;

// Construction order; not retained (each counter takes itself off in its destructor).
std::vector<CoinHud*>& liveHuds() {
  static std::vector<CoinHud*> huds;
  return huds;
}

// Looks up the current counter when the spend fails, so one handler serves whichever counter is on
// top at that moment.
void shakeCurrent() {
  if (CoinHud* hud = CoinHud::getCurrent()) hud->showNotEnoughAnimation();
}

// The leading decimal digits of the text; 0 when there are none.
int leadingNumber(const std::string& text) {
  long long value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    // Capped at each digit, so the long long cannot overflow however long the text is. "120 x"
    // gives 120, and "9999999999" gives 2147483647.
    value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
  }
  return static_cast<int>(value);
}

}  // namespace

CoinHud* CoinHud::create() { return zorva::create<CoinHud>(); }

CoinHud::CoinHud() {
  liveHuds().push_back(this);
  CoinManager::shared()->addListener(this);
  // Installed again by each new counter; the function is the same, so repeating it changes
  // nothing.
  CoinManager::setNotEnoughCoinsHandler(shakeCurrent);
}

CoinHud::~CoinHud() {
  auto& huds = liveHuds();
  // Searched for, not popped, because counters may be destroyed in any order. When the newest
  // goes, the one constructed before it becomes current again.
  auto it = std::find(huds.begin(), huds.end(), this);
  if (it != huds.end()) huds.erase(it);
  CoinManager::shared()->removeListener(this);
  // The handler stays while another counter lives, since shakeCurrent can still find that one.
  if (huds.empty()) CoinManager::setNotEnoughCoinsHandler(nullptr);
}

CoinHud* CoinHud::getCurrent() {
  const auto& huds = liveHuds();
  return huds.empty() ? nullptr : huds.back();
}

bool CoinHud::init() {
  if (!FlatButton::init("")) return false;
  setTag(kTag);
  setContentSize(engine::Size(208, 81));
  const engine::Size size = rawContentSize();

  background_ = zorva::makeSpriteFromImage(kBackground);
  if (background_) {
    background_->setPosition(size.width / 2, size.height / 2);
    addChild(background_);
  }
  if (engine::Sprite* coin = zorva::makeSpriteFromImage(kCoinIcon)) {
    const engine::Size c = coin->getContentSize();
    // Puts the coin's left edge 10 units outside the counter whatever its anchor or scale. A coin
    // 60 wide with anchor 0.5 and scale 1 gets x = 0.5 * 60 - 10 = 20 and so spans -10 to 50.
    coin->setPosition(coin->getAnchorPoint().x * c.width * coin->getScaleX() - 10, size.height / 2);
    addChild(coin, 1000);
  }

  // The label must exist before the styling below and before the animator, which is created on
  // getLabel().
  ensureLabel(std::to_string(CoinManager::shared()->getCoins()), 32);
  enableBold();
  setTextColor(engine::Color4B(255, 255, 255, 255));
  setLabelOffset(engine::Vec2(22, 2));
  enableOutline(engine::Color4B(0, 0, 0, 255), 1);
  enableBtnClickMask(engine::Color4B(0, 0, 0, 32));

  animator_ = zorva::ScoreController::create(getLabel());
  if (animator_) animator_->setScore(CoinManager::shared()->getCoins());

  setTouchEnabled(false);
  setCallBack(nullptr);
  return true;
}

void CoinHud::onVirtualItemChanged(VirtualItemType type) {
  if (type != kCoins || !animator_ || !getLabel()) return;
  // Starts from the number on screen, which lags behind the store during a count-up. If the label
  // has reached 150 on its way to 195 and a spend of 20 leaves 175, it goes on up from 150 to 175.
  // A spend that leaves 140 is below the label and shows at once.
  const int shown = leadingNumber(getLabel()->getString());
  const int coins = CoinManager::shared()->getCoins();
  if (coins < shown) {
    animator_->setScore(coins);
    return;
  }
  animator_->minDuration = kCountUpSeconds;
  animator_->setScore(shown);
  animator_->increaseTo(coins, engine::tween::linear);
}

void CoinHud::showCollectAnim() {
  runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 0.85f), engine::ScaleTo::create(0.1f, 1.1f),
                                     engine::ScaleTo::create(0.1f, 1.0f)));
}

// Four steps, 0.36 seconds in all, that end at scale 1, the counter's resting size.
void CoinHud::showNotEnoughAnimation() {
  runAction(engine::Sequence::create(engine::ScaleTo::create(0.06f, 1.3f), engine::ScaleTo::create(0.12f, 0.7f),
                                     engine::ScaleTo::create(0.12f, 1.3f), engine::ScaleTo::create(0.06f, 1.0f)));
}

engine::Vec2 CoinHud::getWorldPosition() const {
  engine::Size size = getContentSize();
  // Applies when neither side is positive. A laid-out counter of 208 by 81 uses its local centre
  // (104, 40.5).
  if (size.width <= 0 && size.height <= 0) size = engine::Director::getInstance()->getVisibleSize();
  return convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

// Set node by node because children do not inherit a global z; a child added later keeps its own
// until the next call.
void CoinHud::setInShop(bool inShop) { zorva::setGlobalZOrderRecursively(this, inShop ? kShopGlobalZ : 0); }

void CoinHud::ensureClickMask() {
  if (!clickMask_) return;
  engine::Node* stencil = clickMask_->getStencil();
  if (!stencil) {
    stencil = engine::Node::create();
    clickMask_->setStencil(stencil);
  }
  // Emptied before the shape is added, so repeated calls leave a single sprite. The shape uses the
  // background's image and position, which makes the press tint follow the background's outline.
  stencil->removeAllChildren();
  if (engine::Sprite* shape = zorva::makeSpriteFromImage(kBackground)) {
    if (background_) shape->setPosition(background_->getPosition());
    stencil->addChild(shape);
  }
}
