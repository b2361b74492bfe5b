/*
 * Lays out twelve cards in the area and runs one repeating action on it that plays a short pair
 * game with them. The callbacks look cards up by cell in their own copies of the vector and skip
 * null ones. The missed pair and the matched pair note their cells in one shared list; the closing
 * step turns those cards down, fades them in and empties the list for the next round.
 */
#include "game/modes/flip_demo.h"

#include <algorithm>
#include <memory>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "framework/ui/dialog/factories.h"
#include "game/modes/flip_tile.h"

using namespace engine;

namespace {

// Every face twice; the demo turns cells 5 and 6 (unequal), then 10 and 5 (equal).
constexpr int kDemoFaces[12] = {6, 1, 21, 4, 2, 15, 6, 4, 2, 21, 15, 1};
// Cell 5 is in both pairs: cells 6 and 5 hold faces 6 and 15, while cells 10 and 5 both hold 15.
constexpr int kMissA = 6, kMissB = 5, kMatchA = 5, kMatchB = 10;

Vec2 tilePosition(Node* area, int index) {
  const Size s = area->getContentSize();
  const float w = s.width * area->getScaleX(), h = s.height * area->getScaleY();
  const int col = index % kFlipDemoCols, row = index / kFlipDemoCols;
  // Half the spare room goes to each side: an area 400 wide leaves (400 - 380) / 2 = 10, so column
  // 1 is centred at 10 + 95 + 47.5 = 152.5.
  return {(w - kFlipDemoCols * kFlipDemoPitchX) / 2 + kFlipDemoPitchX * col + kFlipDemoPitchX / 2,
          (h - kFlipDemoRows * kFlipDemoPitchY) / 2 + kFlipDemoPitchY * row + kFlipDemoPitchY / 2};
}

}  // namespace

std::vector<FlipTile*> startFlipDemo(Node* area) {
  std::vector<FlipTile*> tiles(12, nullptr);
  if (!area) return tiles;
  for (int i = 0; i < 12; ++i) {
    FlipTile* t = zorva::make<FlipTile>(area, kDemoFaces[i], kFlipDemoPitchX);
    if (!t) continue;
    t->setPosition(tilePosition(area, i));
    t->setLocalZOrder(10);
    tiles[static_cast<size_t>(i)] = t;
  }
  // The cycle's actions live on the area, as do the cards, so the raw pointers stay valid.
  auto reset = std::make_shared<std::vector<int>>();
  auto at = [tiles](int cell) { return tiles[static_cast<size_t>(cell)]; };
  auto turn = [at](int cell, bool up, bool keepMark) {
    return CallFunc::create([at, cell, up, keepMark] {
      if (FlipTile* t = at(cell)) t->flip(up, keepMark);
    });
  };
  auto allDown = CallFunc::create([tiles] {
    for (FlipTile* t : tiles)
      if (t) t->flip(false, true);
  });
  auto missBack = CallFunc::create([at, reset] {
    for (int cell : {kMissA, kMissB}) {
      if (FlipTile* t = at(cell)) t->flip(false, false);
      reset->push_back(cell);
    }
  });
  auto gone = CallFunc::create([at, reset] {
    for (int cell : {kMatchB, kMatchA}) {
      if (FlipTile* t = at(cell)) t->runAction(FadeOut::create(0.2f));
      // The miss has already listed cell 5, so the list becomes 6, 5, 10 and no card is restored
      // twice.
      if (std::find(reset->begin(), reset->end(), cell) == reset->end()) reset->push_back(cell);
    }
  });
  auto back = CallFunc::create([at, reset] {
    for (int cell : *reset)
      if (FlipTile* t = at(cell)) {
        t->flipWithoutAnims(false, true);
        t->runAction(FadeIn::create(0.2f));
      }
    reset->clear();
  });
  // The finger's taps fall inside the waits: its first tap 0.8 s in, its second 0.85 s later.
  auto pairTurn = [turn](int first, int second, float wait) {
    // The spawn lasts as long as its longer branch. With a wait of 2.0 the second card turns at
    // 1.65 s and has 0.35 s before the next step.
    return Spawn::create(DelayTime::create(wait), Sequence::create(DelayTime::create(0.8f), turn(first, true, true),
                                                                   DelayTime::create(0.85f), turn(second, true, true)));
  };
  // The waits add up to kFlipDemoCycleSeconds: 1.2 + 0.5 + 2.5 + 0.9 + 2.0 + 0.9 = 8.0. Changing
  // one of them means changing that constant too.
  auto* cycle = Sequence::create(DelayTime::create(1.2f), allDown, DelayTime::create(0.5f), pairTurn(kMissB, kMissA, 2.5f),
                                 missBack, DelayTime::create(0.9f), pairTurn(kMatchB, kMatchA, 2.0f), gone,
                                 DelayTime::create(0.9f), back);
  area->runAction(RepeatForever::create(cycle));
  return tiles;
}
