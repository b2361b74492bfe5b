#include "game/play/gift_puzzle.h"

#include "engine/base/log.h"
#include "game/play/world_data.h"

GiftPuzzle* GiftPuzzle::create() {
  WorldData* world = WorldManager::shared()->randomWorld();
  Puzzle* drawn = world ? world->randomPuzzle() : nullptr;
  if (!drawn) {
    engine::log("[Puzzle] no hidden level: nothing to draw from");
    return nullptr;
  }
  auto* gift = new GiftPuzzle();
  gift->setId(drawn->getId());
  gift->setData(drawn->getData());
  gift->world_ = world;
  gift->autorelease();
  return gift;
}

std::string GiftPuzzle::getRealName() const {
  if (!world_) return std::string();
  const auto& puzzles = world_->getPuzzles();
  size_t position = puzzles.size() + 1;
  for (size_t i = 0; i < puzzles.size(); ++i)
    if (puzzles.at(i)->getId() == getId()) {
      position = i + 1;
      break;
    }
  return std::to_string(world_->getIndex() + 1) + "-" + std::to_string(position);
}
