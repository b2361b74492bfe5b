#include "game/modes/flip_enter_dialog.h"

#include <algorithm>

#include "app/resource_manager.h"
#include "app/settings.h"
#include "app/sounds.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "framework/ui/button/flat_button.h"
#include "framework/ui/dialog/factories.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/xml_layout.h"
#include "game/modes/flip_game_scene.h"
#include "game/modes/flip_tile.h"
#include "game/play/puzzle.h"
#include "game/play/user_data.h"
#include "platform/stats.h"

using namespace engine;

namespace {

constexpr float kWidth = 640, kHeight = 730;
constexpr float kRaise = 100;
// Every face twice; the demo turns cells 5 and 6 (unequal), then 10 and 5 (equal).
constexpr int kDemoFaces[12] = {6, 1, 21, 4, 2, 15, 6, 4, 2, 21, 15, 1};
constexpr int kMissA = 6, kMissB = 5, kMatchA = 5, kMatchB = 10;

}  // namespace

bool FlipEnterDialog::offerBefore(Puzzle* puzzle) {
  UserData* user = UserData::shared();
  if (!puzzle || user->getCurrentPuzzle() != puzzle || !user->isNeedShowFilpGame()) return false;
  if (Settings::getInt(Settings::kLastFlipChoosePuzzleIndex, -1) == puzzle->getGlobalIndex())
    return FlipGameScene::start(puzzle);
  return zorva::show<FlipEnterDialog>() != nullptr;
}

bool FlipEnterDialog::init() {
  ResourceManager::shared()->requestResources({"res/game"});
  showCloseButton = false;
  if (!PopupBase::init(Size(kWidth, kHeight), 0)) return false;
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
  if (!tileArea_) {
    tileArea_ = Node::create();
    content->addChild(tileArea_);
  }
  if (auto* b = zorva::findChildById<zorva::FlatButton>(content, "btn_play")) b->setCallBack([this] { play(); });
  if (auto* b = zorva::findChildById<zorva::FlatButton>(content, "btn_skip")) b->setCallBack([this] { skip(); });
  initTiles();
  runDemo();
  Stats::onEvent("Flip_popup_show");
  Sounds::playEffect(Sounds::kFlipModeBoard);
}

void FlipEnterDialog::onExit() {
  PopupBase::onExit();
  ResourceManager::shared()->releaseResources({"res/game"});
}

Vec2 FlipEnterDialog::tilePosition(int index) const {
  const Size s = tileArea_->getContentSize();
  const float w = s.width * tileArea_->getScaleX(), h = s.height * tileArea_->getScaleY();
  const int col = index % kDemoCols, row = index / kDemoCols;
  return {(w - kDemoCols * kDemoPitchX) / 2 + kDemoPitchX * col + kDemoPitchX / 2,
          (h - kDemoRows * kDemoPitchY) / 2 + kDemoPitchY * row + kDemoPitchY / 2};
}

void FlipEnterDialog::initTiles() {
  demoTiles_.assign(12, nullptr);
  for (int i = 0; i < 12; ++i) {
    FlipTile* t = zorva::make<FlipTile>(tileArea_, kDemoFaces[i], kDemoPitchX);
    if (!t) continue;
    t->setPosition(tilePosition(i));
    t->setLocalZOrder(10);
    demoTiles_[static_cast<size_t>(i)] = t;
  }
}

void FlipEnterDialog::runDemo() {
  auto turn = [this](int cell, bool up, bool keepMark) {
    return CallFunc::create([this, cell, up, keepMark] {
      if (FlipTile* t = demoTiles_[static_cast<size_t>(cell)]) t->flip(up, keepMark);
    });
  };
  auto allDown = CallFunc::create([this] {
    for (FlipTile* t : demoTiles_)
      if (t) t->flip(false, true);
  });
  auto gone = CallFunc::create([this] {
    for (int cell : {kMatchB, kMatchA}) {
      if (FlipTile* t = demoTiles_[static_cast<size_t>(cell)]) t->runAction(FadeOut::create(0.2f));
      if (std::find(resetCells_.begin(), resetCells_.end(), cell) == resetCells_.end()) resetCells_.push_back(cell);
    }
  });
  auto back = CallFunc::create([this] {
    for (int cell : resetCells_)
      if (FlipTile* t = demoTiles_[static_cast<size_t>(cell)]) {
        t->flipWithoutAnims(false, true);
        t->runAction(FadeIn::create(0.2f));
      }
    resetCells_.clear();
  });
  auto missBack = CallFunc::create([this] {
    for (int cell : {kMissA, kMissB}) {
      if (FlipTile* t = demoTiles_[static_cast<size_t>(cell)]) t->flip(false, false);
      resetCells_.push_back(cell);
    }
  });
  // The finger's taps fall inside the waits: its first tap 0.8 s in, its second 0.85 s later.
  auto* cycle = Sequence::create(
      DelayTime::create(1.2f), allDown, DelayTime::create(0.5f),
      Spawn::create(DelayTime::create(2.5f), Sequence::create(DelayTime::create(0.8f), turn(kMissB, true, true),
                                                             DelayTime::create(0.85f), turn(kMissA, true, true))),
      missBack, DelayTime::create(0.9f),
      Spawn::create(DelayTime::create(2.0f), Sequence::create(DelayTime::create(0.8f), turn(kMatchB, true, true),
                                                             DelayTime::create(0.85f), turn(kMatchA, true, true))),
      gone, DelayTime::create(0.9f), back);
  tileArea_->runAction(RepeatForever::create(cycle));
}

void FlipEnterDialog::play() {
  Stats::onEvent("Flip_popup_play");
  Puzzle* p = UserData::shared()->getCurrentPuzzle();
  if (!p) {
    engine::log("[Flip] no current puzzle to play a flip game for");
    return;
  }
  Settings::set(Settings::kLastFlipChoosePuzzleIndex, p->getGlobalIndex());
  if (!FlipGameScene::start(p)) engine::log("[Flip] the flip game for level %d did not start", p->getLevel());
}

void FlipEnterDialog::skip() {
  Stats::onEvent("Flip_popup_skip");
  Puzzle* p = UserData::shared()->getCurrentPuzzle();
  if (p) Settings::set(Settings::kLastFlipSkipPuzzleIndex, p->getGlobalIndex());
  dismiss();
  // With the skip stored the play start no longer offers the flip game: the level comes in.
  if (p) p->startPlay();
}
