#pragma once
// A world's picture is complete: three reward boxes, the first opened free, the second and the
// third each for a rewarded video (units 18 and 19). What a box holds grows with the finished
// world's size. Each box's items are credited the moment it opens (the free one "free", the
// others "iaa"); closing flies the opened items to the map's play button and reports 0. The draw
// and what was opened are kept (big_picture_boxes.h) until the dialog closes, so a dialog built
// after a kill shows the same boxes with the opened ones open.
// Neither a touch outside nor the back key closes it.
#include <string>
#include <vector>

#include "framework/ui/dialog/dialog_base.h"
#include "game/progression/virtual_item.h"
#include "game/social/ad_manager.h"

class RewardBoxItem;

struct BigPictureValues {
  int coins = 50, twoKinds = 150, threeKinds = 250;
};
// The three values of a world of that many puzzles.
BigPictureValues bigPictureValues(int puzzleCount);
// A box content of `kinds` kinds (2 or 3) worth v: v / 100 units shared out (a coin unit is 100
// coins) and v mod 100 coins, the coin entry last. `order` is the kinds in their drawn order.
std::vector<RewardItem> genItemRewards(int v, int kinds, std::vector<VirtualItemType> order);
// The three contents in opening order for the draw e (0..100): e < 50 the coin box first,
// 50..79 the two-kind box first, else the three-kind box first.
std::vector<std::vector<RewardItem>> arrangeBoxRewards(const std::vector<RewardItem>& best,
                                                       const std::vector<RewardItem>& two, int coins, int e);

class BigPuzzleFinishRewardDialog : public zorva::DialogBase {
 public:
  using zorva::DialogBase::init;
  std::string typeName() const override { return "BigPuzzleFinishRewardDialog"; }
  bool init(bool unused);
  void makeContent() override;
  void showExitAnimation() override;

  void onBoxTapped(RewardBoxItem* box);
  void claimRewards();

  int getOpenedCount() const { return openedCount_; }
  const std::vector<std::vector<RewardItem>>& getBoxRewards() const { return boxRewards_; }
  const std::vector<RewardItem>& getBestReward() const { return bestReward_; }
  const std::vector<RewardBoxItem*>& getBoxes() const { return boxes_; }

 private:
  void initRewards();
  void initSpineAnims();
  void showBestReward();
  void updateRewardBox();
  void openBox(RewardBoxItem* box);

  int openedCount_ = 0;
  int resumedOpen_ = 0;  // boxes found open in the kept draw
  bool closing_ = false;
  std::vector<RewardItem> bestReward_;
  std::vector<std::vector<RewardItem>> boxRewards_;
  RewardBoxItem* pendingBox_ = nullptr;
  std::vector<RewardBoxItem*> boxes_;
  RewardedVideo video_;
};
