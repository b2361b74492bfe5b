#pragma once
// The chapter map: one horizontally paged picture per world (JigsawView) and a final page, the
// play button with its changing caption, the world and level captions, the star bar, and the
// entries to the lucky spin, a free-coin video, the mini event and home. Coming back with a new
// piece runs the piece sequence: the piece pops up and flies into the picture, its coins are
// shown flying to the counter (straight, or through the piece reward dialog and its video
// multiplier) and, when the world is complete, the big-picture boxes follow and the map moves
// on. The prompts that may come after (sign-in, rate us, the mini event's welcome) go through
// the map host (map_host.h).
//
// Rewards are credited when the piece is taken, in one write with clearing it, before any
// animation: a kill at any step leaves the piece counted once and its coins paid once. A
// finished world's boxes are kept until they are closed (big_picture_boxes.h): a map opened after
// a kill brings the unopened ones back before anything else. Every step that cannot show its
// dialog still goes on, so the map is never left blocked.
#include <string>
#include <vector>

#include "app/base_scene.h"
#include "engine/events/event.h"
#include "engine/events/event_listener.h"
#include "engine/events/key_code.h"
#include "engine/ui/page_view.h"
#include "framework/ui/widgets/page_views.h"

class JigsawView;
class WorldData;
class Puzzle;
namespace engine {
class Label;
class ProgressTimer;
}  // namespace engine
namespace zorva {
class FlatButton;
}

class JigsawPager : public zorva::GoodPageView {
 public:
  std::string typeName() const override { return "JigsawPager"; }
  bool init() override;
};

class JigsawScene : public BaseScene, public zorva::PageViewListener {
 public:
  using BaseScene::init;
  std::string typeName() const override { return "JigsawScene"; }
  // Without a saved state: the current world's page (the final page once every world is done).
  bool init(zorva::SceneState* state) override;
  zorva::SceneState* getState() override;
  // The map's two sheets, and the tutorial's for the hand that points at the event's advert.
  std::vector<std::string> getResources() override { return {"res/jigsawscene", "res/jigsaw", "res/tutorial"}; }
  void onEnter() override;
  void onExit() override;
  virtual void onKeyPressed(engine::KeyCode key, engine::Event* event);
  virtual void onKeyReleased(engine::KeyCode key, engine::Event* event);

  // The running scene when it is the chapter map; null otherwise and during a transition.
  static JigsawScene* getCurrent();

  void onPageChanged() override;
  void play();
  void backToHome();
  void moveToNextWorld();
  void showPlayButton(float delay);
  void hidePlayButton();
  void ChangePlayBtnSurfaceIfNeeded();
  void showMiniAdIfNeeded();
  void showMiniEventState();

  // The piece sequence; see the header comment. After the delay the pending piece pops up and
  // flies into the current page.
  void showJigsawAnim(float delay);
  // The piece landed in its cell (a world position): the coins go to the counter.
  void showJigsawCellFinish(const engine::Vec2& at);
  // Coins fly from the world position to the counter; they were credited when earned.
  void showJigsawCoinAnim(const engine::Vec2& from, int amount);
  void runPageFinishAnim();
  void showMiniEventCollect(float delay);
  bool canShowRateUs();
  void showRateUs();

  JigsawView* getCurrentJigsaw() const;
  WorldData* getCurrentWorld() const;
  JigsawPager* getPager() const { return pager_; }
  // Pieces placed on this map so far.
  int placedPieces() const { return placed_; }
  // A piece sequence runs: its touch blocker is on the scene.
  bool sequenceRunning() const { return blockers_ > 0; }
  bool isUnlockPending() const { return unlockPending_; }

 private:
  void setupMenu();
  void createPages(int startPage);
  void adjustLayout();
  void initGiftProgress();
  void showTurntableAnim();
  void settleStep();
  void openSignInGuide();
  void addBlocker(const std::string& name);
  void removeBlocker(const std::string& name);
  // The boxes of the world just completed; moveOn: the map then moves to the next world.
  void showBigPictureRewards(bool moveOn);
  void resumeBigPictureRewards();
  void recoverUI(bool moveOn);
  void openMiniEventWelcome();
  void collectIntoProgress();
  // Where the mini event's buttons go, in the scene's space.
  engine::Vec2 miniEventButtonPlace();

  JigsawPager* pager_ = nullptr;
  engine::Label* labelGiftProgress_ = nullptr;
  engine::Label* labelName_ = nullptr;
  engine::Label* labelStage_ = nullptr;
  engine::Label* labelStageSmall_ = nullptr;
  zorva::FlatButton* playButton_ = nullptr;
  zorva::FlatButton* eventStateButton_ = nullptr;
  engine::ProgressTimer* giftProgress_ = nullptr;
  float maxCoinFlight_ = 0;
  bool unlockPending_ = false;
  bool signInGuideShown_ = false;
  bool recoverScheduled_ = false;
  int placed_ = 0;
  int blockers_ = 0;
  engine::KeyboardListener* keys_ = nullptr;
};
