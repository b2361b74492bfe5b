#include "tools/sim/tutorial_bot.h"

#include <cstdio>

#include "engine/text/label.h"
#include "framework/ui/layout/placement.h"
#include "game/modes/how_to_play_dialog.h"
#include "game/modes/tutorial_scene.h"
#include "game/play/puzzle.h"


void TutorialBot::say(int level, const std::string& text) {
  if (text.empty() || !printed_.insert(text).second) return;
  std::printf("level %d lesson: %s\n", level, text.c_str());
}

bool TutorialBot::step(GameScene* scene, double now, float secondsPerPair, const TapAt& tap) {
  auto* t = dynamic_cast<TutorialScene*>(scene);
  if (!t) return false;
  const int level = t->getPuzzle()->getLevel();
  say(level, t->lessonText());
  // A lesson's page of the how-to-play dialog: read its text, watch the demo a while, close it.
  if (auto* dialog = zorva::findChildById<HowToPlayDialog>(t, "how_to_play")) {
    if (dialog->isDismissing()) return true;
    if (auto* desc = zorva::findChildById<engine::Label>(dialog, "desc")) say(level, desc->getString());
    if (nextTap_ == 0 || now < nextTap_) {
      if (nextTap_ == 0) nextTap_ = now + 3 * secondsPerPair;
      return true;
    }
    if (engine::Node* close = zorva::findChildById<engine::Node>(dialog, "btn_close")) {
      const engine::Size s = close->getContentSize();
      tap(close->convertToWorldSpace({s.width / 2, s.height / 2}));
    }
    nextTap_ = now + secondsPerPair;
    return true;
  }
  if (t->isTimeLessonActive()) return false;  // the first tap on a tile ends it
  if (const PathLesson* lesson = t->pathLesson(); lesson && lesson->guided()) {
    if (lesson->blocked() || now < nextTap_) return true;
    // The hand shows the step's pair: its first tile, then the other.
    const auto [a, b] = lesson->stepTiles();
    const int next = lesson->selected() == a ? b : a;
    if (next < 0) return false;
    if (lesson->selected() < 0) say(level, "step " + std::to_string(lesson->step() + 1) + ": the hand points at a pair");
    tap(t->cellCenter(t->play()->board().tile(next).cell));
    nextTap_ = now + secondsPerPair * 0.5;
    return true;
  }
  if (t->mask()) {
    // A tool lesson: the hand rests on the tool's button once the lesson is ready for it.
    if (t->tutorialKind() == TutorialScene::kWandKind && !t->isWandReady()) return true;
    say(level, "tap the tool the hand points at");
    tap(t->lessonToolCenter());
    return true;
  }
  return false;
}
