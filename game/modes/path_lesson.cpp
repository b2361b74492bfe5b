/*
 * Lays a fixed script of tile pairs on a board and walks the player through it. The whole script
 * is first played out on a scratch board, and faces are handed back only if each step and every
 * later order of matches works. In play, a tap only judges the pair: the caller removes matched
 * tiles and then advances the step.
 */
#include "game/modes/path_lesson.h"

namespace {

constexpr int kFirstTileCell = 4;
constexpr int kBoardCells = 24;

void removePair(Board& board, int a, int b) {
  for (int id : {a, b}) {
    board.markDismissed(id);
    board.removeFromGrid(id);
  }
}

// Whether every order of matches clears the board: the lesson's free play cannot shuffle.
bool alwaysClears(Board& board) {
  if (board.tilesOnBoard() == 0) return true;
  const std::vector<TilePair> pairs = board.findLeftPairs();
  bool any = false;
  for (const TilePair& p : pairs) {
    if (!board.canMatch(p.second, p.first).isMatch()) continue;
    any = true;
    // Each branch plays on its own copy, so the next pair is tried from the same position.
    Board after = board;
    removePair(after, p.first, p.second);
    if (!alwaysClears(after)) return false;
  }
  return any;
}

}  // namespace

std::vector<int> PathLesson::facesFor(const PuzzleData& data) {
  const int cols = data.getCols();
  const int rows = data.getRows();
  if (cols <= 0 || rows <= 0 || cols * rows != kBoardCells) return {};
  std::vector<int> faces(kBoardCells, 0);
  size_t next = 0;
  for (int i = 0; i < kBoardCells; ++i) {
    const IVec2 cell{i % cols, i / cols};
    const bool tile = data.hasTile(cell) && !data.isBarrier(cell);
    // Cells 0 to 3 must be bare and 4 to 23 tiled, so exactly 20 faces are read.
    if (tile != (i >= kFirstTileCell)) return {};
    if (tile) faces[static_cast<size_t>(i)] = kTutorialPathTiles[next++];
  }

  Board board;
  board.build(data, faces);
  for (int s = 0; s < kSteps; ++s) {
    const auto [c1, c2] = kTutorialPathSteps[static_cast<size_t>(s)];
    const int a = board.tileAt({c1 % cols, c1 / cols});
    const int b = board.tileAt({c2 % cols, c2 / cols});
    // Equal types ensure a refused step fails for its path, not its faces.
    if (a < 0 || b < 0 || board.tile(a).type != board.tile(b).type) return {};
    const bool joins = board.canMatch(b, a).isMatch();
    const bool wrong = s == kFirstWrongStep || s == kSecondWrongStep;
    // Cells 5 and 21, for example, must be refused at step 5 yet join at step 7.
    if (joins == wrong) return {};
    if (joins) removePair(board, a, b);
  }
  if (!alwaysClears(board)) return {};
  return faces;
}

std::pair<int, int> PathLesson::stepTiles() const {
  if (!guided()) return {-1, -1};
  const auto [c1, c2] = kTutorialPathSteps[static_cast<size_t>(step_)];
  const int cols = board_.cols();
  if (cols <= 0) return {-1, -1};
  return {board_.tileAt({c1 % cols, c1 / cols}), board_.tileAt({c2 % cols, c2 / cols})};
}

bool PathLesson::isCurrentTile(int tile) const {
  // Without this, -1 would equal the -1 of an empty step cell.
  if (tile < 0) return false;
  const auto [a, b] = stepTiles();
  return tile == a || tile == b;
}

PathLesson::Tap PathLesson::tap(int t) {
  if (!guided() || blocked_ || !isCurrentTile(t)) return Tap::Ignored;
  if (t == selected_) return Tap::Reselected;
  if (selected_ < 0) {
    selected_ = t;
    return Tap::Selected;
  }
  path_ = board_.canMatch(t, selected_);
  if (!path_.isMatch()) {
    const bool same = board_.tile(t).face() == board_.tile(selected_).face();
    selected_ = same ? -1 : t;
    return same ? Tap::Refused : Tap::Selected;
  }
  selected_ = -1;
  return Tap::Matched;
}

void PathLesson::next() {
  if (!guided()) return;
  // The blocked flag stays as it is; the caller clears it.
  ++step_;
  selected_ = -1;
}
