#include "game/play/tile_generator.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "engine/base/log.h"
#include "game/play/tile_decor_manager.h"

std::vector<int> TileGenerator::generate(PuzzleData* data, RandomSource& rng) {
  TileGenerator generator(data, rng);
  generator.randomTiles();
  return generator.cells_;
}

TileGenerator::TileGenerator(PuzzleData* data, RandomSource& rng) : data_(data), rng_(rng) {}

std::vector<IVec2> TileGenerator::dealtCells(bool* trimmed) const {
  // Walked with hasTile, so the count and the cells dealt to can never disagree.
  std::vector<IVec2> out;
  if (!boardFits()) return out;
  for (int y = 0; y < data_->getRows(); ++y)
    for (int x = 0; x < data_->getCols(); ++x)
      if (data_->hasTile({x, y})) out.push_back({x, y});
  const bool odd = out.size() % 2 != 0;
  if (odd) out.pop_back();
  if (trimmed) *trimmed = odd;
  return out;
}

bool TileGenerator::boardFits() const {
  return data_ && data_->getCols() >= 1 && data_->getCols() <= PuzzleData::kMaxSide && data_->getRows() >= 1 &&
         data_->getRows() <= PuzzleData::kMaxSide;
}

void TileGenerator::randomTilePool() {
  pool_.clear();
  if (!data_) return;
  const int pairs = static_cast<int>(dealtCells().size()) / 2;
  std::vector<int> decors = TileDecorManager::shared()->randomDecors(data_->typeCnt, rng_);
  rng_.shuffle(decors);
  if (pairs <= 0 || decors.empty()) return;
  const int n = static_cast<int>(decors.size());
  for (int k = 1; k <= pairs; ++k) pool_[decors[static_cast<size_t>(k % n)]] += 2;
}

void TileGenerator::generateLayer() {
  cells_.clear();
  if (!boardFits()) {
    // The level loader refuses such records; nothing is dealt for one that slipped through.
    engine::log("[Tiles] a board of %d x %d cells cannot be dealt", data_ ? data_->getCols() : 0,
                data_ ? data_->getRows() : 0);
    return;
  }
  cells_.assign(static_cast<size_t>(data_->getCols()) * static_cast<size_t>(data_->getRows()), 0);
  bool trimmed = false;
  std::vector<IVec2> deal = dealtCells(&trimmed);
  const int tiles = static_cast<int>(deal.size());
  if (trimmed) engine::log("[Tiles] odd tile count %d: the last tile cell stays empty", tiles + 1);
  const int f = tiles < 3 ? tiles : 2 * tiles / 3;
  std::set<int> used;
  std::vector<int> drawn;
  for (int i = 0; i < tiles; ++i) {
    int face;
    if (static_cast<int>(used.size()) < f) {
      face = fetchTypeFromPool(0);
    } else {
      const int r = rng_.between(0, f - 1);
      face = fetchTypeFromPool(*std::next(used.begin(), r));
    }
    used.insert(face);
    drawn.push_back(face);
  }
  rng_.shuffle(drawn);
  // Column by column, bottom to top.
  std::sort(deal.begin(), deal.end(), [](const IVec2& a, const IVec2& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  const int cols = data_->getCols();
  for (size_t i = 0; i < deal.size(); ++i)
    cells_[static_cast<size_t>(deal[i].x + cols * deal[i].y)] = drawn[i];
}

int TileGenerator::randomType() {
  int total = 0;
  for (const auto& [face, count] : pool_) total += count;
  const int r = rng_.between(1, total);
  int sum = 0;
  for (const auto& [face, count] : pool_) {
    sum += count;
    if (sum >= r) return face;
  }
  return pool_.rbegin()->first;
}

int TileGenerator::fetchTypeFromPool(int type) {
  if (pool_.empty()) return 0;
  const int face = type > 0 && pool_.count(type) ? type : randomType();
  if (--pool_[face] <= 0) pool_.erase(face);
  return face;
}
