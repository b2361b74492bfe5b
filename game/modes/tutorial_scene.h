#pragma once
// The board scene of the tutorial levels: the level plays on the board scene's machinery, and
// one guided lesson is laid over it, chosen by the puzzle's global index (the tutorial kind):
//   0  the path lesson (path_lesson.h): a dark layer, a hand pointing at each step's pair, two
//      refused pairs explained, then free play; a skip button from step 6; the level goes
//      straight on to the next one without its dialog
//   1  the time lesson: the clock bar lifted above a dark layer until the first tap
//   3, 4, 5, 21  the hint, refresh, change and wand lessons: a dark layer with a hand at the
//      tool's button until the player taps it; the tool then acts once, free
//   11, 17  the rocket and bomb lessons: the how-to-play dialog opens on its page
// Kinds 1 and 2 lock hint, refresh and change. A lesson whose board does not fit it is skipped
// with one log line, and the level plays as a plain one.
#include <memory>
#include <string>
#include <vector>

#include "game/modes/path_lesson.h"
#include "game/play/game_scene.h"

namespace engine {
class ColorLayer;
}
namespace zorva {
class FlatButton;
}

class TutorialScene : public GameScene {
 public:
  static constexpr int kPathKind = 0;
  static constexpr int kTimeKind = 1;
  static constexpr int kHintKind = 3;
  static constexpr int kRefreshKind = 4;
  static constexpr int kChangeKind = 5;
  static constexpr int kRocketKind = 11;
  static constexpr int kBombKind = 17;
  static constexpr int kWandKind = 21;
  static constexpr int kFingerTag = 222;
  static constexpr int kErrorTag = 444;

  // The maker the play route uses (Puzzle::setTutorialSceneMaker): a scene initialised with
  // init(puzzle, isRestart, null), autoreleased; null when init fails.
  static GameScene* make(Puzzle* puzzle, bool isRestart);

  using GameScene::init;
  std::string typeName() const override { return "TutorialScene"; }
  std::vector<std::string> getResources() override { return {"res/game", "res/tutorial"}; }

  bool init(Puzzle* puzzle, bool isRestart, GameState* state) override;
  // The level and its lesson start over with a fresh play state; the bars come in again.
  bool init(zorva::SceneState* state) override;
  zorva::SceneState* getState() override;
  void onEnterTransitionDidFinish() override;
  void update(float dt) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onKeyReleased(engine::KeyCode key, engine::Event* event) override;
  void restart() override;
  void showEnterAnimation() override;
  void checkTouchedTile(TileSprite* tile) override;
  void showTileCannotMatch(TileSprite* s, TileSprite* t) override;
  std::vector<int> dealFaces() override;
  void saveFinished(int stars) override;
  void showGameOver(int stars) override;

  // The skip button's action; it acts once.
  void skip();

  // ---- Reading back (tests, the simulator)
  // The path lesson while it plays; null on other kinds and once skipped.
  const PathLesson* pathLesson() const { return lesson_.get(); }
  engine::ColorLayer* mask() const { return mask_; }
  bool isTimeLessonActive() const { return timeLessonActive_; }
  bool isWandReady() const { return wandReady_; }
  bool isSkipped() const { return skipped_; }
  // The world centre of the tool button a tool lesson waits for; (0, 0) on other kinds.
  engine::Vec2 lessonToolCenter() const;
  // The lesson text on screen: the time lesson's label or the explanation shown; empty when none.
  std::string lessonText() const;

 private:
  class TutorialTouches;

  void createMask();
  void removeMask();
  void onEnterPathTutorial();
  void onEnterTimeTutorial();
  void onEnterToolTutorial(const char* marker, const char* button);
  void onEnterWandTutorial();
  void finishTimeTutorial();
  void showCurrentTiles();
  void showFinger();
  void showClickLight(const engine::Vec2& at);
  void dismissFinger();
  void tutorialNextPath();
  void hidePreviousTiles();
  void showExplanation(int number);
  void matchGuidedPair(TileSprite* tapped, TileSprite* selected);
  bool isClickTool(const engine::Vec2& point) const;
  engine::Rect toolArea() const;
  void useTool();
  void createFinger(const engine::Vec2& at);
  ConnectPath getErrorPath(TileSprite* a, TileSprite* b);
  void drawErrorPath(const ConnectPath& path, engine::Node* node);
  void dissmissErrorPath();
  bool needShowAutoHint() const;
  void endPathLesson();
  TileSprite* tileOf(int id) const;

  std::unique_ptr<PathLesson> lesson_;
  std::vector<int> lessonFaces_;
  engine::ColorLayer* mask_ = nullptr;
  engine::Node* tutorialDialog_ = nullptr;
  engine::Node* toolsLayout_ = nullptr;
  engine::Node* toolMarker_ = nullptr;
  zorva::FlatButton* skipButton_ = nullptr;
  engine::Node* shownExplanation_ = nullptr;
  engine::Node* timeLabel_ = nullptr;
  engine::Node* clockHolder_ = nullptr;
  bool timeLessonActive_ = false;
  bool wandReady_ = false;
  bool skipped_ = false;
  bool pathEnded_ = false;
  int64_t lastActivityTime_ = 0;
};
