#pragma once
// The level-complete dialog: the popup that closes a won level. It shows the level, the stars
// won, the coins earned, the lucky-spin bar (a spin every 20 stars) and the world-picture bar (a
// piece every 6 finished levels), plays the result as one timeline, flies the coins to the coin
// counter, and carries the player on: to the chapter map when a piece completes, to another
// hidden level when every world is done, else to the next level; then it dismisses itself.
//
// What it pays is paid when it is made (done_result.h), before any of this shows it: the coin
// flight and the bars only show what is already in the store, so a kill at any step loses
// nothing and a restart pays nothing twice. A layout that cannot be built fails init after the
// payment; the opener then goes on to the next step without a dialog.
//
// The back key and taps outside do not close it; it stays across the transition to the chapter
// map. GL thread only.
#include <functional>
#include <vector>

#include "engine/base/ref.h"
#include "game/dialogs/done_result.h"
#include "game/dialogs/popup_base.h"

namespace engine {
class Label;
class Node;
class ProgressTimer;
}  // namespace engine
namespace zorva {
class FlatButton;
class ShallowTouches;
}  // namespace zorva
class GameState;
class Puzzle;

class DoneDialog : public DialogWithHud {
 public:
  // The panel's size.
  static constexpr float kWidth = 608, kHeight = 590;

  DoneDialog();
  ~DoneDialog() override;
  std::string typeName() const override { return "DoneDialog"; }

  using DialogWithHud::init;
  // Pays the result, builds the popup and starts its timeline; false when it cannot be built.
  bool init(int stars, GameState* state);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void makeContent() override;

  virtual void initPuzzleDoneData();
  virtual void initGiftProgress();
  virtual void playChangeProgressAnim(float delay);
  virtual void updateJigsawProgress(float delay);

  std::vector<int> getStarsNeedShow() const { return starsNeedShow(result_.stars); }
  bool needShowRv() const;
  bool needShowJigsawAnim() const { return result_.pieceEarned(); }
  bool needShowSpinReward() const { return result_.spinWon(); }
  bool needAutoShowJigsawBubble() const;
  bool needShowMiniEventDetail() const;

  void showContinueBtn();

  void showJigsawBubble();
  void removeBubbleToast();
  void removeShallowTouches();
  // Closes once: the framework's dismissal, the counter hidden, the rewarded button retired.
  void dismiss();

  // The timeline's steps (public for the hidden level's dialog and for reading back).
  void showCoinCollectAnim();
  void playChangeToMiniEventAnim();
  void onContinueClick();

  const DoneResult& result() const { return result_; }
  bool isUnlockNewWorld() const { return unlockNewWorld; }
  zorva::FlatButton* getContinueButton() const { return continueButton; }
  // Touches on the card are held back while the result animates.
  bool isTouchBlocked() const { return touchBlocker != nullptr; }
  engine::Node* getContent() const { return content; }
  // The step after the coins: the chapter map's piece, another hidden level or the next level.
  void goToNextStep();
  // Another hidden level when every world is done, else the running game scene's next level.
  static void playNextAfterResult();

 protected:
  void updateInitUI();
  // The rewarded button, if any, shrinks away and takes no more video outcomes.
  void retireRvButton();
  void initAnimation();
  void playCoinAnim();
  void playStarAnim();
  void showVictoryAnim();
  void showFirework();
  void startBackLights();
  void prepareProgressAnim();
  void playProgressAnim();
  void updateSpinProgress(int count);
  void showSpinReward();
  void onSpinWheelExit();
  void showMiniEventTileGetAnim(const std::function<void()>& done);
  void onEventTilesCollected();
  void continueToNext();
  void setLevelTitle(const std::string& text);
  // The frame pulse of a landing star and the coin label counting up by 3.
  void framePulse(float wait);

  DoneResult result_;
  int stars = 3;
  engine::RefPtr<GameState> gameState;
  int fireworkIndex = 0;
  float spinAnimEnd = 0;
  float pageSlideTime = 0;
  float coinAnimEnd = 0;
  bool unlockNewWorld = false;
  Puzzle* puzzle = nullptr;  // not retained: the running board scene's
  engine::ProgressTimer* spinBar = nullptr;
  zorva::ShallowTouches* touchBlocker = nullptr;
  engine::Node* bubble = nullptr;
  zorva::FlatButton* continueButton = nullptr;
  bool coinsShown_ = false;
};
