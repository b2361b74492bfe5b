/*
 * Reshapes the inherited level-complete dialog for a hidden level by overriding its steps. The
 * result is read and paid in one go, the title is replaced, the jigsaw nodes are hidden and the
 * spin bar is filled from the same result. As no page slides, the last step goes straight to the
 * mini event animation or the continue button.
 */
#include "game/dialogs/gift_puzzle_done_dialog.h"

#include <cstdio>

#include "app/base_game_scene.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/render/progress_timer.h"
#include "engine/text/label.h"
#include "framework/services/i18n/localization.h"
#include "framework/ui/layout/placement.h"
#include "game/play/user_data.h"

void GiftPuzzleDoneDialog::initPuzzleDoneData() {
  UserData* user = UserData::shared();
  // Kept for the analytics of continuing only: the hidden level answers its own statistics key.
  BaseGameScene* scene = BaseGameScene::getCurrent();
  puzzle = scene ? scene->getPuzzle() : nullptr;
  result_ = readDoneResult(stars, user->getTotalStars(), user->getTotalFinished(), false, true);
  payDoneRewards(result_);
}

void GiftPuzzleDoneDialog::makeContent() {
  DoneDialog::makeContent();
  if (!content) return;
  setLevelTitle(zorva::L_STR("HIDDEN LEVEL"));
  for (const char* id : {"jigsaw", "jigsaw_progress_bg"})
    if (engine::Node* n = zorva::findChildById<engine::Node>(content, id)) n->setVisible(false);
}

void GiftPuzzleDoneDialog::initGiftProgress() {
  spinBar = zorva::findChildById<engine::ProgressTimer>(this, "spin_progress");
  // Twenty steps fill the bar to 94 percent, not 100, and the division is in whole numbers: 10
  // gives 47, and 5 gives 23 rather than 23.5.
  if (spinBar) spinBar->setPercentage(static_cast<float>(result_.spinProgress * 94 / 20));
  if (auto* l = zorva::findChildById<engine::Label>(this, "label_spin_progress")) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", result_.spinProgress, 20);
    l->setString(text);
  }
}

void GiftPuzzleDoneDialog::playChangeProgressAnim(float) {}

void GiftPuzzleDoneDialog::updateJigsawProgress(float) {
  if (needShowMiniEventDetail()) {
    runAction(engine::Sequence::create(engine::DelayTime::create(1.3f),
                                       engine::CallFunc::create([this] { playChangeToMiniEventAnim(); })));
    return;
  }
  showContinueBtn();
  removeShallowTouches();
}
