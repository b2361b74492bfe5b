// Any bytes through the board record reader and, for a record it accepts, through the pair
// search, the shuffle and a short played level. The fast pair search must agree with the path
// rule asked pair by pair.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/base/log.h"
#include "game/play/board.h"
#include "game/play/level_play.h"
#include "game/play/puzzle_data.h"

namespace {

std::vector<int> dealFaces(const PuzzleData& d, RandomSource& rng) {
  std::vector<int> cells;
  const int n = std::max(1, d.typeCnt);
  for (size_t i = 0; i < d.layerData.size(); ++i)
    if (d.layerData[i] == PuzzleData::kTileCell) cells.push_back(static_cast<int>(i));
  std::vector<int> faces;
  for (size_t k = 0; k < cells.size(); ++k) faces.push_back(1 + static_cast<int>((k / 2) % static_cast<size_t>(n)));
  rng.shuffle(faces);
  std::vector<int> out(static_cast<size_t>(d.cols * d.rows), 0);
  for (size_t k = 0; k < cells.size(); ++k) out[static_cast<size_t>(cells[k])] = faces[k];
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::logcap::setEcho(false);
    return true;
  }();
  (void)quiet;
  engine::RefPtr<PuzzleData> record = readPuzzleRecord(data, size);
  engine::logcap::clear();
  if (!record) return 0;

  RandomSource rng(static_cast<uint32_t>(size));
  const std::vector<int> faces = dealFaces(*record, rng);
  Board board;
  board.build(*record, faces);
  const std::vector<TilePair> fast = board.autoFindMatchs();
  // The pair-by-pair check grows with the square of the tiles; big boards keep the fast search.
  if (board.tilesOnBoard() <= 160) {
    std::vector<TilePair> slow;
    const std::vector<int> order = board.tilesInGridOrder();
    for (size_t i = 0; i < order.size(); ++i)
      for (size_t j = i + 1; j < order.size(); ++j)
        if (board.tile(order[i]).face() == board.tile(order[j]).face() &&
            PathFinder::canMatch(&board, board.tile(order[i]).cell, board.tile(order[j]).cell).isMatch())
          slow.push_back({order[i], order[j]});
    if (fast != slow) std::abort();
  }
  board.changeTileTypes(board.tilesOnBoard(), rng);

  // A short level: a bot that always takes the first matchable pair.
  engine::RefPtr<GameState> state(new GameState(record.get(), &rng));
  state->release();
  LevelPlay play(state.get(), rng);
  play.start(faces);
  for (int frame = 0; frame < 80 && !play.isLevelComplete(); ++frame) {
    if (play.isGameOver() && !play.isWon()) play.revive();
    if (!play.touchesBlocked() && !play.isMoving()) {
      const std::vector<TilePair>& pairs = play.board().autoFindMatchs();
      if (!pairs.empty()) {
        play.tapTile(pairs.front().first);
        play.tapTile(pairs.front().second);
      }
    }
    play.advance(0.25f);
  }
  return 0;
}
