/*
 * Decides at the start of a level whether a flip game comes first, and carries out the player's
 * answer. offerBefore either starts the flip game directly or shows the dialog, whose two buttons
 * lead to play and skip. Each stores the puzzle's global index in the settings, and that stored
 * choice steers the next start. The card sheets are requested in init and released once, on a
 * failed init or on exit, with sheetsHeld_ keeping the two in balance.
 */
#include "game/modes/flip_enter_dialog.h"

#include "app/resource_manager.h"
#include "app/settings.h"
#include "app/sounds.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/scene/scene_state.h"
#include "game/modes/flip_demo.h"
#include "game/modes/flip_game_scene.h"
#include "game/modes/flip_tile.h"
#include "game/play/game_scene.h"
#include "game/play/gift_puzzle.h"
#include "game/play/puzzle.h"
#include "game/play/user_data.h"
#include "platform/stats.h"

using namespace engine;

namespace {

constexpr float kWidth = 640, kHeight = 730;
constexpr float kRaise = 100;

}  // namespace

// False tells the caller to go on with the level itself. That is also the answer when the flip
// scene or the dialog could not be created, so a failure here does not block the start.
bool FlipEnterDialog::offerBefore(Puzzle* puzzle) {
  UserData* user = UserData::shared();
  if (!puzzle || user->getCurrentPuzzle() != puzzle || !user->isNeedShowFilpGame()) return false;
  if (Settings::getInt(Settings::kLastFlipChoosePuzzleIndex, -1) == puzzle->getGlobalIndex())
    return FlipGameScene::start(puzzle) != nullptr;
  return zorva::show<FlipEnterDialog>() != nullptr;
}

bool FlipEnterDialog::init() {
  // Requested ahead of the base init, so the request is already made whenever the content with its
  // demo cards is built.
  ResourceManager::shared()->requestResources(FlipTile::sheets());
  sheetsHeld_ = true;
  showCloseButton = false;
  if (!PopupBase::init(Size(kWidth, kHeight), 0)) {
    // A dialog that failed its init never enters the scene, so onExit would not release them.
    ResourceManager::shared()->releaseResources(FlipTile::sheets());
    sheetsHeld_ = false;
    return false;
  }
  if (frame) frame->setPositionY(frame->getPosition().y + kRaise);
  return true;
}

void FlipEnterDialog::makeContent() {
  content = zorva::makeNodeWithXml(nullptr, "layout/flip/flip_enter_dialog.xml", nlohmann::json::object());
  if (!content) {
    engine::log("[Flip] layout/flip/flip_enter_dialog.xml cannot be built; the offer shows no board");
    content = Node::create();
  }
  tileArea_ = zorva::findChildById<Node>(content, "tile_area");
  // The demo needs a node to hold its cards and run its cycle, so a layout without a tile area
  // gets a plain one.
  if (!tileArea_) {
    tileArea_ = Node::create();
    content->addChild(tileArea_);
  }
  if (auto* b = zorva::findChildById<zorva::FlatButton>(content, "btn_play")) b->setCallBack([this] { play(); });
  if (auto* b = zorva::findChildById<zorva::FlatButton>(content, "btn_skip")) b->setCallBack([this] { skip(); });
  demoTiles_ = startFlipDemo(tileArea_);
  Stats::onEvent("Flip_popup_show");
  Sounds::playEffect(Sounds::kFlipModeBoard);
}

void FlipEnterDialog::onExit() {
  PopupBase::onExit();
  if (sheetsHeld_) ResourceManager::shared()->releaseResources(FlipTile::sheets());
  sheetsHeld_ = false;
}

void FlipEnterDialog::play() {
  Stats::onEvent("Flip_popup_play");
  Puzzle* p = UserData::shared()->getCurrentPuzzle();
  if (!p) {
    engine::log("[Flip] no current puzzle to play a flip game for");
    return;
  }
  // Stored before the checks below, so the choice is kept even when no flip game starts. The next
  // offerBefore for this puzzle then goes straight to FlipGameScene::start.
  Settings::set(Settings::kLastFlipChoosePuzzleIndex, p->getGlobalIndex());
  if (pastTheLastLevel(p)) {
    engine::log("[Flip] every world is done: there is no level left to play a flip game for");
    return;
  }
  if (!FlipGameScene::start(p)) engine::log("[Flip] the flip game for level %d did not start", p->getLevel());
}

void FlipEnterDialog::skip() {
  Stats::onEvent("Flip_popup_skip");
  Puzzle* p = UserData::shared()->getCurrentPuzzle();
  if (p) Settings::set(Settings::kLastFlipSkipPuzzleIndex, p->getGlobalIndex());
  // The puzzle was fetched before this call, and what follows uses only that pointer and static
  // functions, so nothing after it depends on the dialog still being there.
  dismiss();
  if (p && pastTheLastLevel(p)) {
    playHiddenLevel();
    return;
  }
  // With the skip stored the play start no longer offers the flip game: the level comes in.
  if (p) p->startPlay();
}

// The player's current puzzle is the last one and finished: the game goes on with the hidden
// level.
bool FlipEnterDialog::pastTheLastLevel(Puzzle* p) { return p->isFinished() && UserData::shared()->isAllWorldsDone(); }

void FlipEnterDialog::playHiddenLevel() {
  GiftPuzzle* hidden = GiftPuzzle::create();
  if (!hidden) {
    engine::log("[Flip] there is no hidden level to play");
    return;
  }
  // The callback holds a reference of its own, which keeps the puzzle alive until the load has
  // answered and the scene has been given it.
  engine::RefPtr<Puzzle> held(hidden);
  hidden->loadData([held](bool loaded) {
    if (!loaded) {
      engine::log("[Flip] the hidden level could not be loaded");
      return;
    }
    zorva::replaceSceneWithAnim<GameScene>("trans/splash_to_game", held.get(), false, static_cast<GameState*>(nullptr));
  });
}
