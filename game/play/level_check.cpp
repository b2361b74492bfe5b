#include "game/play/level_check.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "game/play/game_state.h"
#include "game/play/level_play.h"
#include "game/play/world_data.h"

// ---- Data check

std::string PuzzleCheckReport::result() const { return ok() ? "Check Over, Data Currect" : "Puzzle Data Error"; }

int expectedPuzzleCount(int i) {
  if (i <= 1) return 24;
  if (i <= 5) return 54;
  if (i <= 52) return 96;
  return 150;
}

namespace {

std::string line(const char* pattern, int a, int b) {
  char text[96];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

}  // namespace

PuzzleCheckReport checkWorlds() {
  PuzzleCheckReport report;
  const WorldManager* worlds = WorldManager::shared();
  for (int i = 0; i < worlds->getTotalWorldCount(); ++i) {
    WorldData* world = worlds->getWorldAt(i);
    const int n = world->getPuzzleCount();
    if (n != expectedPuzzleCount(i)) report.errors.push_back(line("%d stage only has %d puzzles", i + 1, n));
    checkPuzzles(world, report);
  }
  return report;
}

void checkPuzzles(WorldData* world, PuzzleCheckReport& report) {
  const int stage = world->getIndex() + 1;
  for (Puzzle* p : world->getPuzzles()) {
    bool loaded = false;
    p->loadData([&](bool ok) { loaded = ok; });
    if (!loaded) {
      // A record that cannot be loaded would stop the level at its start.
      report.errors.push_back(line("%d stage level %d data cannot be loaded", stage, p->getLevel()));
      continue;
    }
    if (p->getRecordTileCount() % 2 != 0)
      report.errors.push_back(line("%d stage level %d tile count error", stage, p->getLevel()));
    if (p->getRecordTypeCnt() > 32)
      report.errors.push_back(line("%d stage level %d tile max type > 32", stage, p->getLevel()));
  }
  const int read = static_cast<int>(world->getPuzzles().size());
  if (read < world->getPuzzleCount())
    report.errors.push_back(line("%d stage lists only %d puzzles", stage, read));
}

// ---- The bot

std::vector<int> dealPairedFaces(const PuzzleData& data, RandomSource& rng) {
  std::vector<size_t> cells;
  for (size_t i = 0; i < data.layerData.size(); ++i)
    if (data.layerData[i] == PuzzleData::kTileCell) cells.push_back(i);
  const size_t faces = static_cast<size_t>(std::max(1, data.typeCnt));
  std::vector<int> pool;
  pool.reserve(cells.size());
  for (size_t k = 0; k < cells.size(); ++k) pool.push_back(1 + static_cast<int>((k / 2) % faces));
  rng.shuffle(pool);
  std::vector<int> out(static_cast<size_t>(std::max(0, data.cols) * std::max(0, data.rows)), 0);
  for (size_t k = 0; k < cells.size(); ++k)
    if (cells[k] < out.size()) out[cells[k]] = pool[k];
  return out;
}

TilePair chooseBotPair(const Board& board, const std::vector<TilePair>& pairs, RandomSource& rng) {
  const TilePair* urgent = nullptr;
  float least = std::numeric_limits<float>::infinity();
  for (const TilePair& p : pairs)
    for (int id : {p.first, p.second}) {
      const BoardTile& t = board.tile(id);
      if (t.tool == ToolKind::Bomb && t.bomb.remaining < least) {
        least = t.bomb.remaining;
        urgent = &p;
      }
    }
  if (urgent) return *urgent;
  return pairs[static_cast<size_t>(rng.between(0, static_cast<int>(pairs.size()) - 1))];
}

namespace {

class BotListener : public PlayListener {
 public:
  void onTilesShuffled() override { ++shuffles; }
  void onTilesMoved(const std::vector<TileMove>&) override { ++moves; }
  void onLevelFailed(int mode) override { failMode = mode; }
  void onPairAccepted(int, int, const ConnectPath&, float) override { ++accepted; }

  int shuffles = 0;
  int moves = 0;
  int failMode = -1;
  int accepted = 0;
};

// The longest single step of the level clock between the bot's decisions.
constexpr double kMaxStep = 0.1;
// A level the bot has not finished after this much play counts as lost.
constexpr double kGiveUpAfter = 3600;
// And after this many decisions, whatever the clock says.
constexpr long kMaxRounds = 10'000'000;

}  // namespace

BotResult playLevelByBot(PuzzleData* data, const BotOptions& options) {
  BotResult result;
  if (!data) return result;
  RandomSource levelRng(options.seed);
  RandomSource dealRng(options.seed * 2654435761u + 1);
  RandomSource botRng(options.seed ^ 0x5bd1e995u);
  BotListener listener;
  engine::RefPtr<GameState> state(new GameState(data, &levelRng));
  state->release();
  LevelPlay::Options playOptions;
  playOptions.playQuestionSwitch = options.questionSwitch;
  LevelPlay play(state.get(), levelRng, &listener, nullptr, playOptions);
  play.start(dealPairedFaces(*data, dealRng));

  const double pace = std::max(0.f, options.secondsPerPair);
  double nextTap = play.now() + pace;
  for (long rounds = 0; !play.isLevelComplete() && play.now() < kGiveUpAfter && rounds < kMaxRounds; ++rounds) {
    if (listener.failMode >= 0) break;
    const bool ready = !play.touchesBlocked() && !play.isMoving() && !play.isGameOver();
    if (ready && play.now() >= nextTap - 1e-4) {
      const std::vector<TilePair> pairs = play.board().autoFindMatchs();
      if (pairs.empty()) {
        // Nothing to match and no shuffle under way: the refresh tool.
        play.pressRefresh();
      } else {
        const TilePair p = chooseBotPair(play.board(), pairs, botRng);
        const int before = listener.accepted;
        play.tapTile(p.first);
        play.tapTile(p.second);
        if (listener.accepted == before && play.selected() >= 0) play.tapTile(play.selected());
        ++result.pairs;
      }
      nextTap = play.now() + pace;
    }
    double target = play.now() + kMaxStep;
    if (ready) target = std::min(target, nextTap);
    target = std::min(target, play.steps().nextDue());
    play.advance(static_cast<float>(std::max(0.0, target - play.now())));
  }

  result.won = play.isLevelComplete();
  result.failMode = listener.failMode;
  result.stars = std::max(0, play.finalStars());
  result.score = state->score;
  result.timeUsed = state->elapsed;
  result.shuffles = listener.shuffles;
  result.moves = listener.moves;
  return result;
}
