/*
 * Plays the chapter map by polling. onFrame compares the current scene's placed-piece count with
 * the last one seen and journals a change, while answer picks its taps by the dialog's concrete
 * type. What they remember between calls sits in State; mapBusy reads the scene directly and
 * depends on neither.
 */
#include "tools/sim/map_bot.h"

#include "engine/scene/node.h"
#include "framework/ui/dialog/dialog_base.h"
#include "framework/ui/feedback/rate_us_dialog.h"
#include "framework/ui/layout/placement.h"
#include "game/dialogs/account_dialogs.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"
#include "game/progression/big_puzzle_finish_reward_dialog.h"
#include "game/progression/jigsaw_cell_finish_dialog.h"
#include "game/progression/jigsaw_grid.h"
#include "game/progression/jigsaw_scene.h"
#include "game/progression/reward_box.h"

struct MapBot::State {
  bool videos = false;
  Journal journal;
  JigsawScene* map = nullptr;
  int placed = 0;
  BigPuzzleFinishRewardDialog* boxes = nullptr;
};

MapBot::MapBot(bool videos, Journal journal) : s_(std::make_unique<State>()) {
  s_->videos = videos;
  s_->journal = std::move(journal);
}

// Defined here because unique_ptr needs the complete State to delete it.
MapBot::~MapBot() = default;

void MapBot::onFrame() {
  State& s = *s_;
  JigsawScene* map = JigsawScene::getCurrent();
  // A newly seen map only sets the baseline, so the pieces it already holds are not journalled: a
  // map opening at 4 writes nothing, and its step to 5 writes one line.
  if (map != s.map) {
    s.map = map;
    s.placed = map ? map->placedPieces() : 0;
  }
  if (!map || map->placedPieces() == s.placed) return;
  s.placed = map->placedPieces();
  // The piece went to the world of the page it flies into.
  WorldData* world = map->getCurrentWorld();
  // Integer division drops the levels that do not yet make a full piece.
  const int pieces = world ? UserData::shared()->getFinishCount(world) / kLevelsPerJigsawPiece : 0;
  s.journal("piece", {{"world", world ? world->getIndex() + 1 : 0}, {"pieces", pieces}});
}

bool MapBot::answer(zorva::DialogBase* d, double shownFor, const TapOnce& tapOnce) {
  State& s = *s_;
  if (auto* piece = dynamic_cast<JigsawCellFinishDialog*>(d)) {
    if (s.videos && !piece->isClaimPressed()) {
      tapOnce(d, "btn_claim", nullptr);
      return true;
    }
    // Without the video, or once it was asked for and a while has passed without its answer.
    if (!s.videos || shownFor > 30) tapOnce(d, "btn_close", nullptr);
    return true;
  }
  // The prompts between pieces: the player signs in and rates another time.
  if (dynamic_cast<SignInDialog*>(d)) {
    tapOnce(d, "btn_close", nullptr);
    return true;
  }
  if (auto* rate = dynamic_cast<zorva::RateUsDialog*>(d)) {
    tapOnce(d, "btn_close", rate->getPageNode(zorva::RateUsDialog::kGreet));
    return true;
  }
  auto* boxes = dynamic_cast<BigPuzzleFinishRewardDialog*>(d);
  if (!boxes) return false;
  // The remembered pointer keeps later calls for the same dialog from writing the line again.
  if (boxes != s.boxes) {
    s.boxes = boxes;
    WorldData* finished = UserData::shared()->isAllWorldsDone() ? WorldManager::shared()->getLastWorld()
                                                                 : WorldManager::shared()->getPrevWorld();
    s.journal("world_done", {{"world", finished ? finished->getIndex() + 1 : 0}});
  }
  const int wanted = s.videos ? 3 : 1;
  // At most one box is tapped per call, with the box as the root because all of them use the same
  // button id. The close follows once 3 (or 1) are open, or when shownFor reaches 60 with fewer,
  // so a box that stays shut does not hold up the run.
  if (boxes->getOpenedCount() < wanted && shownFor < 60) {
    for (RewardBoxItem* box : boxes->getBoxes())
      if (!box->isOpened() && tapOnce(d, "box_open", box)) return true;
    return true;
  }
  tapOnce(d, "btn_close", nullptr);
  return true;
}

bool MapBot::mapBusy() const {
  JigsawScene* map = JigsawScene::getCurrent();
  return map && map->sequenceRunning();
}
