// The reward box widget and the box reward dialog through the harness: their names and places,
// the box skeleton playing what each asks of it, the video that doubles a claim (for the
// dialog's own unit only), and one claim whatever is tapped after it.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/text/label.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/widgets/spine_animation.h"
#include "game/progression/box_reward_dialog.h"
#include "game/progression/reward_box.h"
#include "game/progression/tests/map/map_support.h"

namespace {

using map_test::MapTest;

// Each answer the dialog's callback gives is appended to results, so a test comparing it with {1}
// proves both the value and that it came exactly once.
class RewardBoxTest : public MapTest {
 protected:
  // A fresh scene goes up first, so the dialog opens on a stage of its own. The callback is
  // attached only after the show, so an answer given while opening would not be recorded. Null
  // comes back when the dialog cannot be shown, and callers assert on it.
  BoxRewardDialog* open(kAdUnit unit, std::vector<RewardItem> items, BoxRewardDialog::BoxType type) {
    h.runScene(engine::Scene::create());
    h.step();
    auto* d = zorva::show<BoxRewardDialog>(unit, items, type);
    if (d) d->setCallback([this](int r) { results.push_back(r); });
    return d;
  }
  std::vector<int> results;
};

// The animation the skeleton plays on the track, "" for none.
std::string playing(const zorva::SpineAnimation* spine, int track) {
  // A missing spine or skeleton also reads as "", so a check for an idle track means something
  // only once the spine is known to be there.
  const engine::skel::TrackEntry* e = spine && spine->getSkeleton() ? spine->getSkeleton()->getCurrent(track) : nullptr;
  return e ? e->getAnimationName() : "";
}

// Counts direct children only, and a subclass of T counts as T.
template <class T>
size_t childrenOf(engine::Node* parent) {
  size_t n = 0;
  for (engine::Node* c : parent->getChildren()) n += dynamic_cast<T*>(c) ? 1 : 0;
  return n;
}

TEST_F(RewardBoxTest, AWidgetOfTwoItemsPlacesItsPicturesAndLabels) {
  h.runScene(engine::Scene::create());
  auto* box = zorva::make<RewardBoxItem>(h.runningScene());
  ASSERT_NE(box, nullptr);
  box->setItems({{kCoins, 100, 0}, {kWand, 1, 0}});
  box->playAnimOpen();
  EXPECT_TRUE(box->isOpened());
  EXPECT_FALSE(box->getOpenButton()->isVisible());
  // The pictures and labels are read one second into the opening. Two items sit evenly about the
  // middle, at x -57 and 57, each label 45 below its picture.
  h.advance(1);
  ASSERT_EQ(box->getShownIcons().size(), 2u);
  EXPECT_EQ(box->getShownIcons()[0]->getPosition(), engine::Vec2(-57, 260));
  EXPECT_EQ(box->getShownIcons()[1]->getPosition(), engine::Vec2(57, 260));
  // Labels are collected in child order, so the checks below also fix that the first item's label
  // is added first. Coins show the bare count, other items an "x" before it.
  std::vector<std::pair<std::string, engine::Vec2>> labels;
  for (engine::Node* n : box->getChildren())
    if (auto* l = dynamic_cast<engine::Label*>(n)) labels.emplace_back(l->getString(), l->getPosition());
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].first, "100");
  EXPECT_EQ(labels[0].second, engine::Vec2(-57, 215));
  EXPECT_EQ(labels[1].first, "x1");
  EXPECT_EQ(labels[1].second, engine::Vec2(57, 215));
  box->clearShowIcon();
  EXPECT_TRUE(box->getShownIcons().empty());
}

TEST_F(RewardBoxTest, AGiftWithoutAVideoClaimsOnceAsItIs) {
  // Balances are read before the dialog opens, so the checks at the end measure only what the
  // claim added.
  const int coins = CoinManager::shared()->getCoins();
  const int wands = CoinManager::shared()->getCount(kWand);
  BoxRewardDialog* d = open(kAdUnitNone, {{kCoins, 30, 0}, {kWand, 2, 0}, {kHints, 1, 0}}, BoxRewardDialog::kGift);
  ASSERT_NE(d, nullptr);
  // The animation's name ends in the number of items, here three.
  EXPECT_EQ(d->getAnimationName(), "gift_open_3");
  EXPECT_EQ(events("Ad_rewardx2_show"), 1u);
  h.advance(1.5f);
  auto* x2 = zorva::findChildById<zorva::FlatButton>(d, "btn_x2");
  auto* claim = zorva::findChildById<zorva::FlatButton>(d, "btn_claim");
  ASSERT_TRUE(x2 && claim);
  EXPECT_FALSE(x2->isVisible());
  EXPECT_TRUE(claim->isVisible());
  ASSERT_EQ(d->getLabels().size(), 3u);
  EXPECT_EQ(d->getLabels()[1]->getString(), "x2");  // the wand's label, though its slot is empty
  h.tapNode(claim);
  // The second tap must pay nothing: coins end at +30, not +60, and the frames after it leave time
  // for a stray second answer to show up.
  h.tapNode(claim);
  h.step(30);
  EXPECT_EQ(results, std::vector<int>{1});
  // The stored amounts are read through a newly opened store, so they prove the claim was written
  // and not just held in memory.
  EXPECT_EQ(storedCoins(), coins + 30);
  EXPECT_EQ(storedCount(kWand), wands + 2);
}

TEST_F(RewardBoxTest, TheDialogsOwnVideoDoublesTheClaimOnce) {
  const int coins = CoinManager::shared()->getCoins();
  const int hints = CoinManager::shared()->getCount(kHints);
  BoxRewardDialog* d =
      open(kAdMiniEventBox2, {{kCoins, 40, 0}, {kHints, 3, 0}, {kRefresh, 1, 0}}, BoxRewardDialog::kNormal);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(events("Ad_mini_event_reward_box2_show"), 1u);
  EXPECT_EQ(d->getAnimationName(), "box_normal_open_3");
  h.advance(1.5f);
  h.tapNode(zorva::findChildById<engine::Node>(d, "btn_x2"));
  // The claim is complete before the callback answers, hence the separate wait for results further
  // down. By now the labels show the doubled amounts: 40 becomes +80 and 3 becomes +6.
  ASSERT_TRUE(h.runUntil([&] { return d->isClaimed(); }, 3));
  EXPECT_EQ(d->getLabels()[0]->getString(), "+80");
  EXPECT_EQ(d->getLabels()[1]->getString(), "+6");
  EXPECT_EQ(storedCoins(), coins + 80);
  EXPECT_EQ(storedCount(kHints), hints + 6);
  ASSERT_TRUE(h.runUntil([&] { return !results.empty(); }, 3));
  // More frames after the answer would expose a late second payment or callback.
  h.step(30);
  EXPECT_EQ(results, std::vector<int>{1});
  EXPECT_EQ(storedCoins(), coins + 80);
}

// The shipped box skeleton carries every animation, slot and event the widget and the dialog
// name: the opening, the items in their slots, and once open the light, the stars and the amounts.
TEST_F(RewardBoxTest, TheBoxSkeletonOpensOnItsItemsAndItsEventsBringTheLightStarsAndAmounts) {
  h.runScene(engine::Scene::create());
  auto* widget = zorva::make<RewardBoxItem>(h.runningScene());
  ASSERT_NE(widget, nullptr);
  zorva::SpineAnimation* box = nullptr;
  for (engine::Node* c : widget->getChildren())
    if (auto* s = dynamic_cast<zorva::SpineAnimation*>(c)) box = s;
  ASSERT_NE(box, nullptr);
  // The jump and the opening share track 1, so the opening takes the jump's place, while the light
  // runs beside it on track 2.
  widget->playAnimJump();
  EXPECT_EQ(playing(box, 1), "box_jump");
  widget->setItems({{kCoins, 100, 0}, {kWand, 1, 0}});
  widget->playAnimOpen();
  EXPECT_EQ(playing(box, 1), "box_open2");
  // No time has passed since the opening began, so the items must already be in their slots on its
  // first frame.
  EXPECT_EQ(box->getSkeleton()->getAttachment("item1"), "random_item_4");
  EXPECT_EQ(box->getSkeleton()->getAttachment("item2"), "random_item_5");
  h.advance(0.7f);
  EXPECT_EQ(playing(box, 2), "light_loop_2");
  EXPECT_EQ(childrenOf<engine::ParticleSystem>(widget), 1u);

  // This replaces the scene that held the widget, so widget and box are not touched from here on.
  BoxRewardDialog* d = open(kAdUnitNone, {{kCoins, 30, 0}, {kWand, 2, 0}}, BoxRewardDialog::kRed);
  ASSERT_NE(d, nullptr);
  auto* spine = zorva::findChildById<zorva::SpineAnimation>(d, "spine_box");
  ASSERT_NE(spine, nullptr);
  EXPECT_EQ(playing(spine, 1), "box_red_open_2");
  EXPECT_EQ(spine->getSkeleton()->getAttachment("item1"), "random_item_4");
  EXPECT_EQ(spine->getSkeleton()->getAttachment("item2"), "");  // the dialog has no wand picture
  EXPECT_TRUE(d->getLabels().empty());  // the amounts wait for the box to open
  // An idle track 2 before the opening shows that the light comes during it and is not there from
  // the start.
  EXPECT_EQ(playing(spine, 2), "");
  h.advance(1);
  // Both amounts appear although only the coins have a picture: labels follow the items, not the
  // filled slots.
  ASSERT_EQ(d->getLabels().size(), 2u);
  EXPECT_EQ(playing(spine, 2), "light_loop_2");
  EXPECT_EQ(childrenOf<engine::ParticleSystem>(d), 1u);
}

}  // namespace
