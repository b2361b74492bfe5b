#pragma once
// The board of a level without its pictures: which tile lies in which cell, the barriers, the
// tile tools, and the rules that work on them: the pair search, the shuffles, the board moves,
// the placement of tile tools and the wand's choice of pairs. The board scene keeps one and
// shows what changes; tests and benchmarks drive it directly.
#include <cstdint>
#include <vector>

#include "game/play/path_finder.h"
#include "game/play/puzzle_data.h"
#include "game/play/random_source.h"

enum class ToolKind : uint8_t { None, Bomb, Clear, Secret };

// A bomb's countdown.
struct BombClock {
  enum class Tick { Counting, Warning, Fired, Ignored };

  float remaining = 0;
  float total = 0;
  bool triggered = false;
  bool tipShown = false;
  bool critical = false;
  bool warning = false;

  void start(int seconds) {
    *this = {};
    remaining = total = static_cast<float>(seconds);
  }
  // Advances the countdown; Fired on the call that reaches zero, Warning on the first call at
  // or past 80 per cent of the time, Ignored once the bomb has fired.
  Tick elapsed(float seconds);
  // Per cent of the time that has passed.
  float passedPercent() const;
};

struct BoardTile {
  int id = -1;
  int type = 0;
  IVec2 cell;
  bool onBoard = false;
  bool matched = false;
  bool dismissed = false;
  bool shaking = false;
  bool hinting = false;
  bool miniEventTile = false;
  ToolKind tool = ToolKind::None;
  BombClock bomb;

  // The face used wherever faces are compared: a tile whose removal has begun counts as 0.
  int face() const { return dismissed ? 0 : type; }
};

struct TilePair {
  int first = -1;
  int second = -1;
  bool operator==(const TilePair&) const = default;
};

// One tile sent to a new cell. A segment move (a whole-line board move) ends with the tile
// telling the board its move has finished; one-cell moves do not.
struct TileMove {
  int tile = -1;
  IVec2 from;
  IVec2 to;
  bool segment = false;
};

class Board : public TileHolder {
 public:
  // Rounds of scatter a shuffle may add when every tile it laid out is walled in.
  static constexpr int kWalledInRounds = 8;

  Board() = default;

  // Lays out the record's board: its barriers, and a tile for every cell whose face (index
  // x + cols x y) is 1 or more. Tiles are made column by column, bottom to top.
  void build(const PuzzleData& data, const std::vector<int>& faces);

  // TileHolder: a cell blocks when it holds a tile or a barrier; off the board nothing blocks.
  bool hasTile(const IVec2& cell) override {
    ++probes_;
    return blockedAt(cell);
  }
  bool isValidCell(const IVec2& cell) override { return onBoard(cell); }
  int getCols() override { return cols_; }
  int getRows() override { return rows_; }

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  bool onBoard(const IVec2& c) const { return c.x >= 0 && c.y >= 0 && c.x < cols_ && c.y < rows_; }
  bool isBarrier(const IVec2& c) const { return onBoard(c) && barrier_[index(c)] != 0; }
  // The tile in a cell, or -1.
  int tileAt(const IVec2& c) const { return onBoard(c) ? grid_[index(c)] : -1; }
  BoardTile& tile(int id) { return tiles_[static_cast<size_t>(id)]; }
  const BoardTile& tile(int id) const { return tiles_[static_cast<size_t>(id)]; }
  bool validTile(int id) const { return id >= 0 && id < static_cast<int>(tiles_.size()); }
  const std::vector<BoardTile>& tiles() const { return tiles_; }
  const std::vector<int>& grid() const { return grid_; }
  // Tiles on the board in grid order (index x + cols x y).
  std::vector<int> tilesInGridOrder() const;
  int tilesOnBoard() const;
  // hasTile calls so far (the cost counter of the benchmarks).
  uint64_t probes() const { return probes_; }

  // Starts a tile's removal: it compares as face 0 from now on (its tool still rides on it).
  void markDismissed(int id) { tile(id).dismissed = true; }
  // Empties the tile's grid slot.
  void removeFromGrid(int id);
  // Puts a tile into an empty cell (or moves it there); the tile's cell follows.
  void placeTile(int id, const IVec2& cell);

  // The match test of two tiles: empty when their faces differ, else the path rule from the
  // tile just tapped to the one selected before.
  ConnectPath canMatch(int tapped, int selected);

  // Rebuilds the list of every matchable pair, ordered by the first tile's grid index, then the
  // second's.
  const std::vector<TilePair>& autoFindMatchs();
  const std::vector<TilePair>& pairList() const { return pairs_; }
  // Whether any pair can be matched now.
  bool checkResolvable() { return countPairs(1) >= 1; }
  // Matchable pairs, counted up to limit.
  int countPairs(int limit);
  // Whether two tiles on the board can be joined by the path rule (faces are not compared).
  bool canJoin(int a, int b);

  // The shuffle: first permute the tiles among their cells, then scatter them over every
  // non-barrier cell, then move one tile's partner where the tile reaches it. tilesLeft is the
  // play state's count of tiles to match.
  void changeTileTypes(int tilesLeft, RandomSource& rng);
  void refreshTiles(int& tries, int tilesLeft, RandomSource& rng);
  void changeTilesPosition(int& tries, RandomSource& rng);
  bool isEncircled(int id);
  // The first tile in grid order, other than this one, with the same face; -1 when none.
  int findSameTypeTile(int id) const;

  // Board moves: moveSet 0 whole board, 1 the matched lines, 2 one cell, 3 upper and lower
  // halves, 4 left and right halves; other sets or directions move nothing.
  std::vector<TileMove> doMove(int moveSet, MoveDir dir, const IVec2& matched1, const IVec2& matched2);
  // Segment workers: compact the tiles of one stretch of a column or row towards one end.
  void moveTilesUp(int col, int first, int last, std::vector<TileMove>& out);
  void moveTilesDown(int col, int first, int last, std::vector<TileMove>& out);
  void moveTilesLeft(int first, int last, int row, std::vector<TileMove>& out);
  void moveTilesRight(int first, int last, int row, std::vector<TileMove>& out);

  // Tile tools.
  bool sameTypeTileHasTool(int id) const;
  // A uniformly random tile without a tool whose face has no tool on any tile; never one already
  // matched and waiting to leave; -1 when there is none (and then nothing is drawn).
  int randomTileWithNoTool(bool skipEventTiles, RandomSource& rng) const;
  void attachTool(int id, ToolKind kind, int bombSeconds = 0);
  void removeTool(int id) { tile(id).tool = ToolKind::None; }
  // Same-face pairs of tiles not yet matched, in grid order (the rocket's choice).
  std::vector<TilePair> findLeftPairs() const;
  // The wand's pairs: each bomb tile in grid order with the first other tile of its face that no
  // earlier pair took.
  std::vector<TilePair> wandPairs() const;

 private:
  size_t index(const IVec2& c) const { return static_cast<size_t>(c.x + cols_ * c.y); }
  size_t boxIndex(const IVec2& c) const { return static_cast<size_t>((c.x + 1) + boxW_ * (c.y + 1)); }
  bool blockedAt(const IVec2& c) const {
    const unsigned bx = static_cast<unsigned>(c.x + 1);
    const unsigned by = static_cast<unsigned>(c.y + 1);
    if (bx >= static_cast<unsigned>(boxW_) || by >= static_cast<unsigned>(boxH_)) return false;
    return blocked_[bx + static_cast<unsigned>(boxW_) * by] != 0;
  }
  void setSlot(size_t idx, int id);
  void segmented(bool column, int at, int lo, int hi, MoveDir towards, std::vector<TileMove>& out);
  void compact(bool column, int at, int first, int last, bool towardsHigh, std::vector<TileMove>& out);
  void oneCell(MoveDir dir, std::vector<TileMove>& out);
  void halves(int moveSet, MoveDir dir, std::vector<TileMove>& out);
  // The last resort of a shuffle; answers true when the whole scatter should run again.
  bool forcedFix(std::vector<IVec2>& candidates, const std::vector<int>& tileList, int& tries, RandomSource& rng);

  // Which cells a tile reaches, worked out from the maximal free runs of every row and column
  // of the board and its ring. A cell q is within two lines of tile a when q lies on a free run
  // next to a, or on the run across one of those cells; a third line then reaches any cell of
  // q's own runs. This answers the same yes or no as the path rule, for a whole board of pairs
  // in about the time the path rule takes for a handful.
  struct ReachIndex {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> free;
    std::vector<int> hRun, vRun;
    std::vector<int> hStart, hLen, vStart, vLen;
    std::vector<uint32_t> hMark, vMark;
    std::vector<int> hMarked, vMarked;  // runs marked for the current cell
    std::vector<uint32_t> hCapped, vCapped, cap;
    uint32_t stamp = 0;
  };
  void buildReach();
  // Marks every free cell within two lines of the (blocking) cell a.
  void markReach(const IVec2& a);
  bool inReach(int q) const;
  // Whether a third line joins the marked cells to the blocking cell b (adjacency aside).
  bool reachesBlocked(const IVec2& b) const;
  // Marks every blocking cell a third line reaches: the cells just beyond both ends of every
  // run that holds a marked cell. Then reachesBlocked is one look-up: capped(b).
  void markCaps();
  bool capped(const IVec2& b) const {
    return reach_.cap[static_cast<size_t>((b.x + 1) + reach_.w * (b.y + 1))] == reach_.stamp;
  }
  // Whether the marked cells join the free cell d.
  bool reachesFree(const IVec2& d) const;
  template <class F>
  void pairSearch(F&& found);

  int cols_ = 0;
  int rows_ = 0;
  int boxW_ = 0;
  int boxH_ = 0;
  std::vector<BoardTile> tiles_;
  std::vector<int> grid_;
  std::vector<uint8_t> barrier_;
  std::vector<uint8_t> blocked_;  // over the board and its ring
  std::vector<TilePair> pairs_;
  ReachIndex reach_;
  uint64_t probes_ = 0;
};
