#include <gtest/gtest.h>

#include <limits>

#include "engine/base/log.h"
#include "game/play/puzzle_data.h"

namespace {

using nlohmann::json;

// A record read leniently, without the checks of the packed reader.
struct Read {
  engine::RefPtr<PuzzleData> d;
  explicit Read(const json& j) : d(new PuzzleData()) {
    d->release();
    from_json(j, *d);
  }
  PuzzleData* operator->() const { return d.get(); }
  PuzzleData& operator*() const { return *d; }
};
Read readJson(const json& j) { return Read(j); }

engine::RefPtr<PuzzleData> readPacked(const json& j, int maxFaces = PuzzleData::kMaxFaces) {
  const std::vector<uint8_t> bytes = json::to_msgpack(j);
  return readPuzzleRecord(bytes.data(), bytes.size(), maxFaces);
}

json playable() {
  json base = json::array();
  for (int i = 0; i < 72; ++i) base.push_back(i < 8 ? 1 : 0);
  return {{"w", 8}, {"h", 9}, {"typeCnt", 12}, {"base", base}};
}

class PuzzleRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(false);
    engine::logcap::clear();
  }
};

TEST_F(PuzzleRecord, EmptyMapGivesTheDefaults) {
  const Read r = readJson(json::object());
  const PuzzleData& d = *r;
  EXPECT_EQ(d.cols, 0);
  EXPECT_EQ(d.rows, 0);
  EXPECT_EQ(d.typeCnt, 30);
  EXPECT_EQ(d.originTypeCnt, 30);
  EXPECT_EQ(d.time, 200);
  EXPECT_EQ(d.maxScore, 50);
  EXPECT_EQ(d.tileSkin, -1);
  EXPECT_EQ(d.moveSet, 0);
  EXPECT_EQ(d.moveStartMin, 3);
  EXPECT_EQ(d.moveStartMax, 3);
  EXPECT_EQ(d.moveIntervalMin, 1);
  EXPECT_EQ(d.moveIntervalMax, 1);
  EXPECT_TRUE(d.moveDirs.empty());
  EXPECT_TRUE(d.layerData.empty());
  for (const ToolConfig* t : {&d.bombConfig, &d.clearConfig, &d.secretConfig}) {
    EXPECT_FALSE(t->enable);
    EXPECT_EQ(t->cnt, 0);
    EXPECT_FALSE(t->regnt);
  }
}

TEST_F(PuzzleRecord, ReadsEveryKey) {
  json j = playable();
  j["move"] = {{"dir", {1, 4}}, {"stMin", 2}, {"stMax", 5}, {"intMin", 1}, {"intMax", 3}};
  j["moveSet"] = 3;
  j["bomb"] = {{"enable", true}, {"cnt", 2}, {"tm", 30}, {"regnt", true}, {"regntCnt", 2}};
  j["secret"] = {{"enable", true}, {"cnt", 1.9}};
  j["maxScore"] = 80;
  j["time"] = 150;
  j["tileSkin"] = 4;
  const Read r = readJson(j);
  const PuzzleData& d = *r;
  EXPECT_EQ(d.moveDirs, (std::vector<MoveDir>{MoveDir::Left, MoveDir::Down}));
  EXPECT_EQ(d.moveStartMax, 5);
  EXPECT_EQ(d.moveIntervalMax, 3);
  EXPECT_EQ(d.moveSet, 3);
  EXPECT_TRUE(d.bombConfig.enable && d.bombConfig.regnt);
  EXPECT_EQ(d.bombConfig.tm, 30);
  EXPECT_EQ(d.secretConfig.cnt, 1) << "fractions are truncated";
  EXPECT_EQ(d.maxScore, 80);
  EXPECT_EQ(d.time, 150);
  EXPECT_EQ(d.tileSkin, 4);
  EXPECT_EQ(d.getTileCount(), 8);
}

TEST_F(PuzzleRecord, EnableMustBeABooleanWhileTheOtherKeysStillRead) {
  const Read r = readJson({{"bomb", {{"enable", 1}, {"cnt", 3}, {"tm", 20}}}});
  const PuzzleData& d = *r;
  EXPECT_FALSE(d.bombConfig.enable);
  EXPECT_EQ(d.bombConfig.cnt, 3);
  EXPECT_EQ(d.bombConfig.tm, 20);
}

TEST_F(PuzzleRecord, LongBaseIsCutAndTheFirstBytesAreTheBottomRow) {
  json base = json::array();
  for (int i = 0; i < 80; ++i) base.push_back(i == 3 ? 1 : i == 8 ? 16 : 0);
  const Read r = readJson({{"w", 8}, {"h", 9}, {"base", base}});
  const PuzzleData& d = *r;
  EXPECT_EQ(d.layerData.size(), 72u);
  EXPECT_TRUE(d.hasTile({3, 0}));
  EXPECT_TRUE(d.isBarrier({0, 1}));
  EXPECT_FALSE(d.hasTile({3, 8}));
  EXPECT_FALSE(d.hasTile({-1, 0}));
}

TEST_F(PuzzleRecord, ShortBaseLeavesTheMissingCellsEmpty) {
  Read r = readJson({{"w", 4}, {"h", 2}, {"base", {1, 1, 16}}});
  PuzzleData& d = *r;
  EXPECT_TRUE(d.hasTile({1, 0}));
  EXPECT_TRUE(d.isBarrier({2, 0}));
  EXPECT_FALSE(d.hasTile({3, 1}));
  d.setTile({3, 1});  // not stored: ignored
  EXPECT_FALSE(d.hasTile({3, 1}));
  d.setTile({0, 0});
  EXPECT_EQ(d.getTileCount(), 2);
}

TEST_F(PuzzleRecord, NoFacesReadsButIsRefused) {
  json j = playable();
  j["typeCnt"] = 0;
  EXPECT_EQ(readJson(j)->typeCnt, 0);
  EXPECT_FALSE(readPacked(j));
  EXPECT_TRUE(engine::logcap::contains("typeCnt 0"));
}

TEST_F(PuzzleRecord, RecordsThatCannotBePlayedAreRefusedWithALogLine) {
  struct Case {
    const char* name;
    json record;
  };
  json base72 = playable()["base"];
  const Case cases[] = {
      {"missing sizes", {{"base", base72}}},
      {"sizes of the wrong type", {{"w", "8"}, {"h", "9"}, {"base", base72}}},
      {"negative size", {{"w", -8}, {"h", -9}, {"base", base72}}},
      {"huge size", {{"w", 1e12}, {"h", 4e9}, {"base", base72}}},
      {"side over 32", {{"w", 33}, {"h", 2}, {"base", base72}}},
      {"no tile cells", {{"w", 8}, {"h", 9}}},
      {"base of the wrong type", {{"w", 8}, {"h", 9}, {"base", "1111"}}},
      {"base with a string inside", {{"w", 2}, {"h", 1}, {"base", {1, "1"}}}},
      {"not a map", json::array({1, 2, 3})},
  };
  for (const Case& c : cases) {
    engine::logcap::clear();
    EXPECT_FALSE(readPacked(c.record)) << c.name;
    EXPECT_TRUE(engine::logcap::contains("[Puzzle] board record refused")) << c.name;
  }
}

TEST_F(PuzzleRecord, BytesThatAreNoRecordAreRefused) {
  const std::vector<std::vector<uint8_t>> inputs = {
      {},
      {0xc1},                    // never used in MessagePack
      {0x85, 0xa1, 'w'},         // a map cut short
      {0xdd, 0xff, 0xff, 0xff, 0xff},  // an array that claims four billion items
      std::vector<uint8_t>(200, 0x91),  // arrays nested two hundred deep
  };
  for (const auto& in : inputs) {
    engine::logcap::clear();
    EXPECT_FALSE(readPuzzleRecord(in.data(), in.size())) << in.size();
    EXPECT_TRUE(engine::logcap::contains("[Puzzle] board record refused")) << in.size();
  }
  EXPECT_FALSE(readPuzzleRecord(nullptr, 0));
}

TEST_F(PuzzleRecord, RecordsPastTheCostOfABoardAreRefused) {
  auto nestedIn = [](int depth) {
    json j = playable();
    json inner = json::array();
    for (int i = 1; i < depth; ++i) inner = json::array({inner});
    j["extra"] = inner;
    return j;
  };
  json padded = playable();
  padded["pad"] = std::string(64u << 10, 'x');
  struct Case {
    const char* name;
    json record;
    bool read;
  };
  const Case cases[] = {
      {"nested 16 deep with the record", nestedIn(15), true},
      {"nested 17 deep", nestedIn(16), false},
      {"64 KiB of padding", padded, false},
  };
  for (const Case& c : cases) {
    engine::logcap::clear();
    EXPECT_EQ(static_cast<bool>(readPacked(c.record)), c.read) << c.name;
    if (!c.read) {
      EXPECT_TRUE(engine::logcap::contains("[Puzzle] board record refused")) << c.name;
    }
  }
}

TEST_F(PuzzleRecord, PlayableRecordsAreMadeSafe) {
  json j = playable();
  j["typeCnt"] = 40;
  j["time"] = -5;
  j["maxScore"] = -1;
  j["move"] = {{"stMin", 6}, {"stMax", 2}, {"intMin", -3}, {"intMax", -7}, {"dir", {2}}};
  j["bomb"] = {{"enable", true}, {"cnt", 1e9}, {"tm", -4}, {"regnt", true}, {"regntCnt", std::numeric_limits<uint64_t>::max()}};
  j["clear"] = {{"enable", true}, {"cnt", -2}};
  j["base"][8] = 1;  // nine tile cells
  j["base"][9] = 300;  // no byte at all
  auto d = readPacked(j, 32);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->typeCnt, 32);
  EXPECT_EQ(d->originTypeCnt, 32);
  EXPECT_EQ(d->time, 0);
  EXPECT_EQ(d->maxScore, 0);
  EXPECT_EQ(d->moveStartMin, 6);
  EXPECT_EQ(d->moveStartMax, 6);
  EXPECT_EQ(d->moveIntervalMin, 0);
  EXPECT_EQ(d->moveIntervalMax, 0);
  EXPECT_EQ(d->bombConfig.cnt, 72);
  EXPECT_EQ(d->bombConfig.tm, 0);
  EXPECT_EQ(d->bombConfig.regntCnt, 72);
  EXPECT_EQ(d->clearConfig.cnt, 0);
  EXPECT_EQ(d->getTileCount(), 8) << "the ninth tile cell has no pair";
  EXPECT_FALSE(d->hasTile({0, 1}));
  EXPECT_EQ(d->layerData[9], 0);
  EXPECT_TRUE(engine::logcap::contains("odd tile count"));
  // A skin with fewer faces lowers the count further.
  auto small = readPacked(playable(), 10);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->typeCnt, 10);
}

TEST_F(PuzzleRecord, EveryRecordHasItsOwnIdentity) {
  auto a = readPacked(playable());
  auto b = readPacked(playable());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->getId(), b->getId());
}

}  // namespace
