/*
 * Builds the three-box reward screen for a finished world and pays each box as it opens. The
 * contents are settled first, from the kept draw or a new one, and the boxes are created after
 * that, so the ones opened in an earlier run can be reopened. A tap gives the box the entry
 * numbered by openedCount_, so contents follow opening order, not position on screen. The store
 * pays from its own copy of the draw with its own count, so the two counts must advance together.
 * Closing pays nothing: it forgets the stored draw, flies the shown icons to the map's button and
 * dismisses.
 */
#include "game/progression/big_puzzle_finish_reward_dialog.h"

#include <algorithm>

#include "app/sounds.h"
#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/scene/director.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/util/nodes.h"
#include "framework/services/util/shuffle.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/dialog/touch_shield.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/text/label_factory.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"
#include "game/progression/big_picture_boxes.h"
#include "game/progression/coin_manager.h"
#include "game/progression/jigsaw_scene.h"
#include "game/progression/reward_box.h"
#include "platform/stats.h"

using namespace engine;

// The braces fill coins, twoKinds and threeKinds in that order, so 96 puzzles give a coin box of
// 150, a two-kind box worth 300 and a three-kind box worth 400. Any count not listed gets the
// smallest set.
BigPictureValues bigPictureValues(int puzzleCount) {
  switch (puzzleCount) {
    case 54: return {100, 200, 300};
    case 96: return {150, 300, 400};
    case 150: return {200, 400, 500};
    default: return {50, 150, 250};
  }
}

// A remainder below 100 becomes a coin entry and uses up one of the kinds. For v = 250 and kinds =
// 3, that is 50 coins plus 2 units over two tools, one each. For v = 400 there is no remainder, so
// the first three drawn kinds get 1, 1 and 2 units. The units must be at least as many as the
// kinds sharing them, else the early shares are 0, and a kept draw with a zero count is refused
// when read back.
std::vector<RewardItem> genItemRewards(int v, int kinds, std::vector<VirtualItemType> order) {
  const int units = std::max(0, v) / 100, coins = std::max(0, v) % 100;
  std::vector<RewardItem> out;
  int n = kinds;
  if (coins != 0) {
    out.push_back({kCoins, coins, 0});
    // Coins already have their entry, so they leave the draw; otherwise a box could list them
    // twice.
    order.erase(std::remove(order.begin(), order.end(), kCoins), order.end());
    n = kinds - 1;
  }
  // Keeps the indexing inside order; with n at 0 the loop, and its division by n, never runs.
  n = std::clamp(n, 0, static_cast<int>(order.size()));
  for (int i = 0; i < n; ++i) {
    // The last kind takes what integer division leaves over: 5 units over three kinds go 1, 1, 3.
    const int share = i + 1 < n ? units / n : units - (n - 1) * (units / n);
    const VirtualItemType t = order[static_cast<size_t>(i)];
    out.push_back({t, t == kCoins ? share * 100 : share, 0});
  }
  // Swaps the coin entry with the last one, so the tool that was last takes the coins' old place.
  // A coin entry already at the end stays put.
  if (kinds > 1) {
    auto coin = std::find_if(out.begin(), out.end(), [](const RewardItem& r) { return r.type == kCoins; });
    if (coin != out.end() && coin + 1 != out.end()) std::iter_swap(coin, out.end() - 1);
  }
  return out;
}

// Starts from best, two, coins and makes at most one swap. For e = 20 the order is coins, two,
// best; for e = 60 it is two, best, coins; for e = 90 it is unchanged.
std::vector<std::vector<RewardItem>> arrangeBoxRewards(const std::vector<RewardItem>& best,
                                                       const std::vector<RewardItem>& two, int coins, int e) {
  std::vector<std::vector<RewardItem>> boxes = {best, two, {{kCoins, coins, 0}}};
  if (e < 50)
    std::swap(boxes[0], boxes[2]);
  else if (e < 80)
    std::swap(boxes[0], boxes[1]);
  return boxes;
}

bool BigPuzzleFinishRewardDialog::init(bool) {
  bgOpacity = 208;
  return zorva::DialogBase::init(0);
}

void BigPuzzleFinishRewardDialog::makeContent() {
  content = zorva::makeNodeWithXml(nullptr, "layout/big_pic_reward_dialog.xml", nlohmann::json::object());
  if (!content) {
    engine::log("[BigPicture] the dialog's layout cannot be built");
    // An empty node stands in, because the code below uses content without checking it again.
    content = Node::create();
  }
  const Size visible = Director::getInstance()->getVisibleSize();
  content->setPosition(visible.width / 2, visible.height / 2);
  // Must run before initSpineAnims, which reads the contents and the number of boxes to reopen.
  initRewards();
  if (auto* close = zorva::findChildById<zorva::FlatButton>(content, "btn_close"))
    close->setCallBack([this] {
      claimRewards();
      Stats::onEvent("bigPic_finish_rewards_close");
    });
  initSpineAnims();
  // The side boxes finish sliding out at 1.0 s, so the panel comes in just after them.
  scheduleOnce([this](float) { showBestReward(); }, 1.2f, "show_best_reward");
  scheduleOnce([](float) { Sounds::playEffect(Sounds::kBoxShow); }, 0.3f, "play_shouds");
  Stats::onEvent("bigPic_finish_rewards_show");
}

void BigPuzzleFinishRewardDialog::initRewards() {
  // Boxes a killed process left: the same contents, the opened ones open and paid.
  BigPictureDraw kept;
  // A readable kept draw wins over a new one, so a restart cannot change the contents or reset the
  // opened count.
  if (BigPictureBoxes::shared()->load(kept)) {
    bestReward_ = std::move(kept.best);
    boxRewards_ = std::move(kept.boxes);
    resumedOpen_ = kept.opened;
    return;
  }
  WorldManager* worlds = WorldManager::shared();
  // The world before the first unfinished one; once every world is done, the last one (the
  // world before it would pay the last world's boxes at the size of the one before).
  WorldData* finished = UserData::shared()->isAllWorldsDone() ? worlds->getLastWorld() : worlds->getPrevWorld();
  // A list of one world has no world before the current one: that world is the one finished.
  if (!finished) finished = worlds->getWorldAt(std::max(0, worlds->getLastWorldIndex()));
  if (!finished) {
    // With no world to size the rewards by, the due mark is cleared and the dialog leaves shortly
    // after, still reporting 0. boxRewards_ stays empty, which also keeps the best-rewards panel
    // from being built.
    BigPictureBoxes::shared()->close();
    scheduleOnce(
        [this](float) {
          notifyCallback(0);
          dismiss();
        },
        0.2f, "no_rewards_dismiss");
    return;
  }
  const BigPictureValues v = bigPictureValues(finished->getPuzzleCount());
  // Each call shuffles afresh, so the two-kind box draws its kinds independently of the three-kind
  // box.
  const auto draw = [] {
    std::vector<VirtualItemType> order = {kHints, kRefresh, kChange, kCoins, kWand};
    zorva::shuffle(order.begin(), order.end());
    return order;
  };
  bestReward_ = genItemRewards(v.threeKinds, 3, draw());
  const int e = engine::random::between(0, 100);
  boxRewards_ = arrangeBoxRewards(bestReward_, genItemRewards(v.twoKinds, 2, draw()), v.coins, e);
  // Stored before a box can be tapped, because openNext pays from the stored draw and not from
  // boxRewards_.
  BigPictureBoxes::shared()->save({bestReward_, boxRewards_, 0});
}

void BigPuzzleFinishRewardDialog::initSpineAnims() {
  // A box that cannot be created is left out of boxes_, so the code after it must go by that
  // list's size and not assume three.
  auto makeBox = [this](const Vec2& at) {
    auto* box = zorva::make<RewardBoxItem>(content);
    if (!box) return static_cast<RewardBoxItem*>(nullptr);
    box->setPosition(content->getContentSize().width / 2 + at.x, content->getContentSize().height / 2 + at.y);
    box->playAnimStatic();
    box->setVisible(false);
    box->setLocalZOrder(10);
    boxes_.push_back(box);
    return box;
  };
  // Rises from 300 to 150 below the centre, the spot where the two side boxes wait hidden until
  // they slide out 250 to each side at 0.8 s.
  RewardBoxItem* middle = makeBox({0, -300});
  if (middle) {
    middle->setScale(0.2f);
    middle->playAnimAppear(0.01f);
    middle->runAction(Spawn::create(ScaleTo::create(0.5f, 1), EaseSineInOut::create(MoveBy::create(0.4f, {0, 150}))));
  }
  RewardBoxItem* left = makeBox({0, -150});
  RewardBoxItem* right = makeBox({0, -150});
  if (left)
    left->runAction(Sequence::create(DelayTime::create(0.8f), Show::create(), EaseCubicOut::create(MoveBy::create(0.2f, {-250, 0}))));
  if (right)
    right->runAction(Sequence::create(DelayTime::create(0.8f), Show::create(), EaseCubicOut::create(MoveBy::create(0.2f, {250, 0}))));
  // Staggers the jumps: the middle box at 2.3 s, the left at 2.2 s and the right at 2.4 s when all
  // three exist. The open buttons come at 2.0 s.
  const float jump[] = {0.5f, 0.4f, 0.6f};
  for (size_t i = 0; i < boxes_.size(); ++i) {
    RewardBoxItem* box = boxes_[i];
    box->setBtnCallback([this, box] { onBoxTapped(box); });
    box->scheduleOnce([box](float) { box->showOpenBtn(true); }, 2.0f, "show_open_button");
    box->scheduleOnce([box](float) { box->playAnimJump(); }, 1.5f + jump[i] + 0.3f, "box_jump");
  }
  // Boxes opened before a kill open again at once, already paid.
  const int resumed = std::min({resumedOpen_, static_cast<int>(boxes_.size()), static_cast<int>(boxRewards_.size())});
  // Calls playAnimOpen directly, since openBox would pay again. Boxes reopen in list order: with
  // two opened before, the middle and left ones open now, whichever were tapped then.
  for (int i = 0; i < resumed; ++i) {
    boxes_[static_cast<size_t>(i)]->setItems(boxRewards_[static_cast<size_t>(i)]);
    boxes_[static_cast<size_t>(i)]->playAnimOpen();
  }
  // Continues the count from the kept draw, so the next tap takes the first unpaid entry and asks
  // for the matching video.
  openedCount_ = resumed;
  updateRewardBox();
}

// The first box opens at once; the next two wait for a rewarded video. Contents are set again on
// each tap, so a box tapped but left unopened gets the entry that is next when it is tapped later.
void BigPuzzleFinishRewardDialog::onBoxTapped(RewardBoxItem* box) {
  if (closing_ || !box || box->isOpened()) return;
  pendingBox_ = box;
  const int a = openedCount_;
  if (a < static_cast<int>(boxRewards_.size())) box->setItems(boxRewards_[static_cast<size_t>(a)]);
  if (a == 0) {
    openBox(box);
    Stats::onEvent("bigPic_finish_rewards_open_click");
    updateRewardBox();
  } else if (a == 1 || a == 2) {
    video_.request(a == 1 ? kAdBigPicFinished1 : kAdBigPicFinished2, [this](bool rewarded) {
      // Time passes before the video reports, so the state is checked again. It opens the box
      // tapped last, which may differ from the one that asked for the video.
      if (rewarded && pendingBox_ && !pendingBox_->isOpened() && !closing_) openBox(pendingBox_);
    });
  }
}

// Raises openedCount_ even when no entry is left, but then pays nothing. The stored count starts
// level with it, both at 0 for a new draw or at the kept value.
void BigPuzzleFinishRewardDialog::openBox(RewardBoxItem* box) {
  // Credited as it opens, with the count of opened boxes: a kill before the dialog closes loses
  // nothing opened and pays nothing twice.
  if (openedCount_++ < static_cast<int>(boxRewards_.size())) BigPictureBoxes::shared()->openNext();
  box->playAnimOpen();
}

// Does nothing until one box is open. From then on the boxes' buttons are switched to their video
// form, and a hidden close button appears after two seconds.
void BigPuzzleFinishRewardDialog::updateRewardBox() {
  if (openedCount_ <= 0) return;
  Stats::onEvent("Ad_bigPic_finish_rewards_show");
  for (RewardBoxItem* b : boxes_) b->setCliamBtnAd();
  auto* close = zorva::findChildById<zorva::FlatButton>(content, "btn_close");
  if (close && !close->isVisible())
    close->runAction(Sequence::create(DelayTime::create(2), Show::create(), FadeOut::create(0), FadeIn::create(0.2f)));
}

void BigPuzzleFinishRewardDialog::showBestReward() {
  if (boxRewards_.empty()) return;
  const Size visible = Director::getInstance()->getVisibleSize();
  Node* panel = Node::create();
  panel->setName("best_rewards");
  panel->setAnchorPoint({0.5f, 0.5f});
  panel->setContentSize({580, 249});
  panel->setPosition(visible.width / 2, visible.height / 2 + 430);
  panel->setVisible(false);
  panel->setScale(0.9f);
  addChild(panel);
  const int n = static_cast<int>(bestReward_.size());
  for (int i = 0; i < n; ++i) {
    const RewardItem& item = bestReward_[static_cast<size_t>(i)];
    Sprite* icon = Sprite::create("common/" + spineRewardItemName(item.type) + ".png");
    // An empty sprite keeps the amount label a parent when the picture is missing.
    if (!icon) icon = Sprite::create();
    // The panel is 580 wide, so three icons sit at x = 140, 290 and 440, and a single one at the
    // centre.
    icon->setPosition(290 + (n == 1 ? 0.f : 150.f * static_cast<float>(i) - 150), 124.5f - 10);
    icon->setScale(0.8f);
    panel->addChild(icon, 50);
    const std::string text = item.type == kCoins ? " " + std::to_string(item.count) : rewardAmountText(item);
    if (Label* l = zorva::makeBoldLabel(icon, text, 50, Color4B::WHITE)) {
      l->enableOutline(Color4B(95, 48, 10, 255), 2);
      l->setPosition(icon->getContentSize().width / 2, icon->getContentSize().height / 2 - 80);
    }
  }
  if (Label* title = zorva::makeBoldLabel(panel, zorva::L_STR("BEST REWARDS"), 42, Color4B::WHITE)) {
    title->enableOutline(Color4B(95, 48, 10, 255), 2);
    title->setPosition(290, 124.5f + 70);
  }
  // Comes after the icons and labels are added, so that the panel's fade reaches them too.
  zorva::enableCascadeOpacityRecursively(panel);
  panel->setOpacity(0);
  panel->runAction(Sequence::create(Show::create(), FadeIn::create(0.2f)));
}

void BigPuzzleFinishRewardDialog::claimRewards() {
  if (closing_) return;
  // Set before anything else, so a second close or a late tap has no effect.
  closing_ = true;
  // Cancelled before the stored draw is forgotten, so no pending video opens a box afterwards.
  video_.cancel();
  BigPictureBoxes::shared()->close();
  if (auto* blocker = zorva::make<zorva::ShallowTouches>(this)) blocker->setLocalZOrder(1000);
  content->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] { dismiss(); })));
  JigsawScene* map = JigsawScene::getCurrent();
  // Without a map or its button the flight is skipped, but the dialog still dismisses and reports.
  Node* play = map ? zorva::findChildById<Node>(map, "btn_play") : nullptr;
  if (play) {
    const Size s = play->getContentSize();
    const Vec2 P(s.width / 2, s.height / 2 + 20);
    const Vec2 T = play->convertToWorldSpace(P) + Vec2(0, 50);
    int f = 0;
    for (RewardBoxItem* box : boxes_) {
      for (Sprite* icon : box->getShownIcons()) {
        // The icons move to the map because the dialog goes away before they land: the first one
        // arrives at 1.0 s. The target is therefore worked out in the map's coordinates.
        zorva::resetParent(icon, map);
        const Vec2 to = map->convertToNodeSpace(T);
        icon->runAction(Sequence::create(
            DelayTime::create(0.4f + 0.08f * static_cast<float>(f++)),
            Spawn::create(EaseBackIn::create(MoveTo::create(0.6f, to)), ScaleTo::create(0.6f, 1)),
            CallFunc::create([play, P] {
              Sounds::playEffect(Sounds::kAwardGet);
              if (auto* p = ParticleSystem::create("particle/playbtn_shine.plist")) {
                p->setPosition(P);
                p->setGlobalZOrder(play->getGlobalZOrder() + 1);
                play->addChild(p);
              }
              play->runAction(Sequence::create(ScaleTo::create(0.05f, 0.8f), ScaleTo::create(0.05f, 1.1f),
                                               ScaleTo::create(0.02f, 1.f)));
            }),
            Spawn::create(FadeOut::create(0.2f), ScaleTo::create(0.2f, 0)), DelayTime::create(0.1f), RemoveSelf::create()));
      }
      box->clearShowIcon();
    }
  }
  // Reports at once, while the dialog is still on screen; its dismissal follows 0.2 s later.
  notifyCallback(0);
}

// The content fades slightly faster, 0.25 s against 0.3 s, so it is removed before the dialog
// itself. Cascading is turned on first so that children fade along with their parents.
void BigPuzzleFinishRewardDialog::showExitAnimation() {
  zorva::enableCascadeOpacityRecursively(this);
  if (content) content->runAction(Sequence::create(FadeOut::create(0.25f), RemoveSelf::create()));
  runAction(Sequence::create(FadeOut::create(0.3f), RemoveSelf::create()));
}
