/*
 * Checks how worlds, puzzle lists and puzzle records are read, numbered and, when damaged or too
 * large, refused. The world list gives a world's id, package and size; the package holds the
 * world's puzzle list in an entry named f plus its id, and a puzzle's record in one named p plus
 * its id, which loadData fetches. Global indices run on from world to world by declared size,
 * whatever a list turns out to hold. Some tests use the shipped worlds or faulty fixtures, others
 * write small level files with the helpers below, and captured log lines tell apart failures with
 * the same outward result.
 */
#include "game/play/world_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/settings.h"
#include "game/play/gift_puzzle.h"
#include "game/play/level_check.h"
#include "game/play/tests/level_test_support.h"
#include "game/play/user_data.h"

using ::testing::ElementsAre;

namespace {

using nlohmann::json;

class WorldsTest : public level_test::LevelTest {
 protected:
  WorldManager* worlds() { return WorldManager::shared(); }
  WorldData* world(int i) { return worlds()->getWorldAt(i); }

  // Level files of the test's own, read from the writable folder.
  std::string useLevels(const std::vector<levelgen::OutFile>& files) {
    const std::string root = h.writablePath("levels");
    for (const levelgen::OutFile& f : files) {
      std::string error;
      EXPECT_TRUE(levelgen::writeFile(root, f, error)) << error;
    }
    // The test's folder becomes the search path, so files are looked up there and not among the
    // shipped levels. The tests call this before they first ask for a world.
    h.files().setSearchPaths({root + "/"});
    return root;
  }
};

// w * h is the declared puzzle count: {1, 0, 2, 3} is world 1 in package 0 with 6 puzzles.
struct WorldPlan {
  int id, packageIdx, w, h;
};

// "data/folders.bin" listing the worlds.
levelgen::OutFile worldList(const std::vector<WorldPlan>& plans) {
  json worlds = json::array();
  for (const WorldPlan& p : plans)
    worlds.push_back({{"id", p.id},
                      {"name", {{"en", "W" + std::to_string(p.id)}}},
                      {"packageIdx", p.packageIdx},
                      {"attr", {{"w", p.w}, {"h", p.h}}}});
  return {"data/folders.bin", {{"folders", levelgen::msgpack(worlds)}}, false, {}};
}

levelgen::OutFile package(int index, std::vector<levelgen::Entry> entries) {
  return {"data/pkg_" + std::to_string(index) + ".bin", std::move(entries), false, {}};
}

// Ids run on from firstPuzzle: puzzleList(2, 20, 2) is the entry f2 listing 20 and 21. A listed id
// needs no record until its puzzle is loaded.
levelgen::Entry puzzleList(int worldId, int firstPuzzle, int count) {
  json list = json::array();
  for (int i = 0; i < count; ++i) list.push_back({{"id", firstPuzzle + i}});
  return {"f" + std::to_string(worldId), levelgen::msgpack(list)};
}

// A very small record that still plays: two cells, both with a tile, and one face, which makes a
// single pair.
levelgen::Entry record(int puzzleId) {
  return {"p" + std::to_string(puzzleId), levelgen::msgpack({{"w", 2}, {"h", 1}, {"typeCnt", 1}, {"base", {1, 1}}})};
}

// A MessagePack array of n nils: one byte per element, kilobytes once deflated.
std::vector<uint8_t> packedNils(uint32_t n) {
  // The length follows the type byte with its highest byte first. With these five header bytes the
  // array takes n + 5 bytes, a sum that a log check further down expects.
  std::vector<uint8_t> bytes = {0xdd, uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
  bytes.insert(bytes.end(), n, 0xc0);
  return bytes;
}

TEST_F(WorldsTest, ShippedWorldsAreNumberedGloballyOverTheirDeclaredSizes) {
  useShippedWorlds();
  std::vector<int> sizes, firsts;
  for (WorldData* w : worlds()->getWorlds()) {
    sizes.push_back(w->getPuzzleCount());
    firsts.push_back(w->getFirstPuzzleGlobalIndex());
    EXPECT_EQ(static_cast<int>(w->getPuzzles().size()), w->getPuzzleCount());
  }
  EXPECT_THAT(sizes, ElementsAre(24, 24, 54, 54, 54, 54, 96));
  // Running sums of the sizes: 24 + 24 = 48, 48 + 54 = 102 and so on up to 264, and 264 + 96 gives
  // 360 puzzles in total.
  EXPECT_THAT(firsts, ElementsAre(0, 24, 48, 102, 156, 210, 264));
  EXPECT_EQ(world(6)->getLastPuzzleGlobalIndex(), 359);
  // Its global index is 264 + 95 = 359. Levels count from 1, hence 360, and so do both parts of
  // the name; the stat key pads them to two and three digits.
  Puzzle* last = world(6)->getPuzzle(95);
  EXPECT_EQ(last->getLevel(), 360);
  EXPECT_TRUE(last->isLastPuzzleOfWorld());
  EXPECT_EQ(last->getName(), "7-96");
  EXPECT_EQ(last->getStatKey(), "07-096");

  // Two worlds share a package; each finds its own puzzles in it by its id.
  EXPECT_EQ(world(0)->getDataPath(), world(1)->getDataPath());
  Puzzle* second = world(1)->getPuzzle(2);
  EXPECT_NE(second->getId(), world(0)->getPuzzle(2)->getId());
  EXPECT_EQ(second->getGlobalIndex(), 26);
  EXPECT_EQ(second->getIndex(), 2);
  EXPECT_EQ(second->getWorld(), world(1));
  EXPECT_EQ(second->getNext(), world(1)->getPuzzle(3));
  // getNext() stays inside the world: the last puzzle does not lead on to the first one of the
  // next world.
  EXPECT_EQ(world(1)->getPuzzle(23)->getNext(), nullptr);

  // A plain index out of range gives null, while a column and row past the end fall back to the
  // last puzzle. Rows here are 6 wide: (5, 8) is 5 + 6 * 8 = 53, and (0, 9) is 54, one past the
  // list.
  EXPECT_EQ(world(2)->getPuzzle(-1), nullptr);
  EXPECT_EQ(world(2)->getPuzzle(54), nullptr);
  EXPECT_EQ(world(2)->getPuzzle(5, 8), world(2)->getPuzzle(53));
  EXPECT_EQ(world(2)->getPuzzle(0, 9), world(2)->getPuzzle(53)) << "beyond the list: the last puzzle";
  EXPECT_EQ(worlds()->getWorldById(world(3)->id), world(3));
  EXPECT_EQ(worlds()->getWorldById(-5), nullptr);

  EXPECT_EQ(world(6)->getNext(), nullptr);
  EXPECT_TRUE(world(6)->isLastWorld());
  EXPECT_EQ(world(0)->getNext(), world(1));
  // A world outside the list has index -1, so the one after it is world 0, and the sizes of the
  // whole list, 360, count as lying before it.
  engine::RefPtr<WorldData> stray(new WorldData());
  stray->release();
  EXPECT_EQ(stray->getIndex(), -1);
  EXPECT_EQ(stray->getNext(), world(0));
  EXPECT_EQ(stray->getFirstPuzzleGlobalIndex(), 360);

  // Every record of every world loads and is playable.
  const PuzzleCheckReport report = checkWorlds();
  EXPECT_TRUE(report.ok()) << (report.errors.empty() ? "" : report.errors.front());
  EXPECT_EQ(report.result(), "Check Over, Data Currect");
}

TEST_F(WorldsTest, NamesFollowTheLanguageAndFallBackToEnglish) {
  useFixture("faults");
  // The language is taken from this setting again after the reset, so the setting has to be
  // written first.
  Settings::set("lang", static_cast<int>(zorva::LanguageType::German));
  zorva::resetLocalization();
  WorldData* faults = world(0);
  // The German name is present but of the wrong type, which gives an empty text. The fallback to
  // English is for a language that is missing.
  EXPECT_EQ(faults->getName(), "") << "a name that is not a text reads empty";
  EXPECT_EQ(faults->name.at("en"), "Faults");

  Settings::set("lang", static_cast<int>(zorva::LanguageType::French));
  zorva::resetLocalization();
  EXPECT_EQ(faults->getName(), "Faults") << "a missing language shows the English name";
  WorldData* nameless = world(2);
  EXPECT_EQ(nameless->getName(), "");
  EXPECT_EQ(nameless->name.count("en"), 1u) << "an empty English name is added";
}

TEST_F(WorldsTest, DamagedFilesReadLenientlyWithALogLineAndNoCrash) {
  useFixture("faults");
  // Elements that cannot be read keep their place in the list; dropping them would shift the index
  // of the worlds after them.
  ASSERT_EQ(worlds()->getTotalWorldCount(), 8);
  // The element that is no map is a world with nothing in it; a world of wrong types keeps the
  // defaults of those keys.
  EXPECT_EQ(world(1)->id, 0);
  EXPECT_EQ(world(1)->getPuzzleCount(), 0);
  EXPECT_EQ(world(7)->id, 8);
  EXPECT_EQ(world(7)->packageIdx, 0);
  EXPECT_EQ(world(7)->getPuzzleCount(), 0);
  EXPECT_EQ(world(7)->name.size(), 0u);
  // Numbering counts the declared sizes.
  EXPECT_EQ(world(2)->getFirstPuzzleGlobalIndex(), 6);
  // World 0 declares 6 puzzles, world 1 none and world 2 four, so world 3 starts at 10 even though
  // world 2 lists just three.
  EXPECT_EQ(world(3)->getFirstPuzzleGlobalIndex(), 10);

  // Missing package, not a zip, no puzzle list, a puzzle list that is no array.
  for (int i : {3, 4, 5, 6}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(world(i)->getPuzzles().empty());
    EXPECT_EQ(world(i)->getPuzzle(0), nullptr);
    // With an empty list there is no last puzzle to fall back to, so the column and row form gives
    // null too.
    EXPECT_EQ(world(i)->getPuzzle(0, 0), nullptr);
    EXPECT_EQ(world(i)->randomPuzzle(), nullptr);
  }
  EXPECT_TRUE(engine::logcap::contains("Fail to load: f3"));
  EXPECT_TRUE(engine::logcap::contains("Fail to load: f5"));
  EXPECT_TRUE(engine::logcap::contains("is not an array"));

  // A short puzzle list keeps the declared size; what it lacks answers null or the last one.
  WorldData* shortList = world(2);
  ASSERT_EQ(shortList->getPuzzles().size(), 3u);
  EXPECT_EQ(shortList->getPuzzleCount(), 4);
  EXPECT_EQ(shortList->getPuzzle(3), nullptr);
  EXPECT_EQ(shortList->getPuzzle(1, 1), shortList->getPuzzle(2));
  EXPECT_EQ(shortList->getPuzzle(2)->getId(), 0) << "an element that is no map is a puzzle of id 0";

  struct Case {
    int index;
    bool loads;
    int typeCnt;     // as held, when it loads
    int typeAsRead;  // as the record had it
    int tilesAsRead;
  };
  WorldData* faults = world(0);
  const Case cases[] = {
      {0, true, 2, 2, 4},    // "enable": 1
      {1, false, 0, 0, 4},   // "typeCnt": 0
      {2, true, 32, 33, 4},  // "typeCnt": 33
      {3, true, 2, 2, 3},    // odd tile count
      {4, true, 8, 8, 72},   // "base" of 80 bytes on 8 x 9
      {5, true, 2, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Puzzle* p = faults->getPuzzle(c.index);
    // Starts as the opposite of the expected answer, so a callback that is not called fails the
    // check as well.
    bool heard = !c.loads;
    p->loadData([&](bool ok) { heard = ok; });
    EXPECT_EQ(heard, c.loads);
    EXPECT_EQ(p->getData() != nullptr, c.loads);
    // The counts as read are kept apart from the held data and are there even when the load is
    // refused, as for index 1. They still show a fault that loading has evened out: 33 types are
    // held as 32, and 3 tiles as 2.
    EXPECT_EQ(p->getRecordTypeCnt(), c.typeAsRead);
    EXPECT_EQ(p->getRecordTileCount(), c.tilesAsRead);
    if (p->getData()) {
      EXPECT_EQ(p->getData()->typeCnt, c.typeCnt);
    }
  }
  // The number 1 is not a boolean, so it does not switch the tool on.
  const PuzzleData* enableOne = faults->getPuzzle(0)->getData();
  EXPECT_FALSE(enableOne->bombConfig.enable);
  EXPECT_EQ(enableOne->bombConfig.cnt, 2) << "the tool's other keys are still read";
  EXPECT_EQ(faults->getPuzzle(3)->getData()->getTileCount(), 2) << "the odd tile is left empty";
  // Of the 80 bytes in the record, the 8 * 9 = 72 that the board has cells for are kept.
  EXPECT_EQ(faults->getPuzzle(4)->getData()->getLayerData().size(), 72u);

  // Records of the wrong types, and an entry that is missing.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    bool heard = true;
    shortList->getPuzzle(i)->loadData([&](bool ok) { heard = ok; });
    EXPECT_FALSE(heard);
    EXPECT_EQ(shortList->getPuzzle(i)->getData(), nullptr);
  }
  // The list element that is no map became a puzzle of id 0, so its record is looked for under p0.
  EXPECT_TRUE(engine::logcap::contains("Fail to load: p0"));
}

TEST_F(WorldsTest, TheDataCheckNamesEachFault) {
  useFixture("faults");
  const PuzzleCheckReport report = checkWorlds();
  // Stages and levels count from 1, so level 3 of stage 1 is the puzzle at index 2, whose record
  // has 33 types. The superset match lets the report hold further errors.
  EXPECT_THAT(report.errors, ::testing::IsSupersetOf({
                                 "1 stage only has 6 puzzles",
                                 "1 stage level 2 data cannot be loaded",
                                 "1 stage level 3 tile max type > 32",
                                 "1 stage level 4 tile count error",
                                 "2 stage only has 0 puzzles",
                                 "3 stage lists only 3 puzzles",
                                 "4 stage only has 4 puzzles",
                             }));
  EXPECT_EQ(report.result(), "Puzzle Data Error");
}

TEST_F(WorldsTest, AVariantRecordIsUsedWhenItsExperimentAssignsOneThatCanBePlayed) {
  useShippedWorlds();
  const nlohmann::json variant = {{"w", 2}, {"h", 1}, {"typeCnt", 1}, {"base", {1, 1}}};
  // Maps a puzzle's global index to the variant assigned to it; 9 is left without one.
  services().variantIds = {{5, 900}, {6, 901}, {7, 902}, {8, 903}};
  // Variant 900 is sound. The others fail in different ways: 901 has a type count of 0, 902 does
  // not decode, and 903 keeps its record under a key other than data. Their puzzles must still
  // load, from the package.
  services().variantRecords[900] = levelgen::msgpack({{"data", variant}});
  nlohmann::json unplayable = variant;
  unplayable["typeCnt"] = 0;
  services().variantRecords[901] = levelgen::msgpack({{"data", unplayable}});
  services().variantRecords[902] = {0xc1, 0x00};  // does not decode
  services().variantRecords[903] = levelgen::msgpack({{"record", variant}});

  for (int g = 5; g <= 9; ++g) {
    SCOPED_TRACE(g);
    Puzzle* p = world(0)->getPuzzle(g);
    bool ok = false;
    p->loadData([&](bool loaded) { ok = loaded; });
    ASSERT_TRUE(ok);
    EXPECT_EQ(p->getData()->getCols() == 2, g == 5) << "only the playable variant replaces the package's record";
  }
  // An experiment is started for 9 too, which has no variant, and for the puzzles whose variant
  // was turned down.
  EXPECT_THAT(services().experimentsStarted, ElementsAre(5, 6, 7, 8, 9));

  // A held record is used again without asking anyone.
  bool again = false;
  world(0)->getPuzzle(5)->loadData([&](bool ok) { again = ok; });
  EXPECT_TRUE(again);
  EXPECT_EQ(services().experimentsStarted.size(), 5u);
}

TEST_F(WorldsTest, AVariantPastTheSizeOfARecordIsRefusedForTheBuiltInOne) {
  useShippedWorlds();
  const json variant = {{"w", 2}, {"h", 1}, {"typeCnt", 1}, {"base", {1, 1}}};
  services().variantIds = {{5, 900}};
  // The record inside is playable, so size is the one reason to refuse it: the 70000 bytes of
  // padding alone exceed 65536.
  services().variantRecords[900] = levelgen::msgpack({{"data", variant}, {"pad", std::string(70000, 'x')}});
  Puzzle* p = world(0)->getPuzzle(5);
  bool ok = false;
  p->loadData([&](bool loaded) { ok = loaded; });
  ASSERT_TRUE(ok);
  EXPECT_NE(p->getData()->getCols(), 2);
  EXPECT_TRUE(engine::logcap::contains("refused: larger than 65536 bytes"));
}

TEST_F(WorldsTest, HiddenLevelsComeFromTheFifthWorldOnAndAnswerAsALevelOfTheirOwn) {
  useShippedWorlds();
  std::set<int> worldsDrawn;
  // Many draws, so that both ends of the range come up; worlds 0 to 3 must not appear.
  for (int i = 0; i < 300; ++i) worldsDrawn.insert(worlds()->randomWorld()->getIndex());
  EXPECT_EQ(*worldsDrawn.begin(), 4);
  EXPECT_EQ(*worldsDrawn.rbegin(), 6);

  // The puzzles of the sixth world hold their records; a hidden level drawn there shares one.
  for (Puzzle* p : world(5)->getPuzzles()) p->loadData(nullptr);
  engine::RefPtr<GiftPuzzle> gift;
  // The draw is random, so it is repeated until a gift has its data at once. Here just the sixth
  // world's puzzles were loaded beforehand, so such a gift comes from there. The gifts passed over
  // are left to the pool.
  for (int i = 0; i < 300 && !gift; ++i) {
    GiftPuzzle* g = GiftPuzzle::create();
    ASSERT_NE(g, nullptr);
    if (g->getData()) gift = g;
  }
  ASSERT_TRUE(gift);
  // A shared record has the same address in both puzzles, which leads back to the one that was
  // drawn.
  const Puzzle* drawn = nullptr;
  for (Puzzle* p : world(5)->getPuzzles())
    if (p->getData() == gift->getData()) drawn = p;
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(gift->getId(), drawn->getId());
  EXPECT_EQ(gift->getRealName(), "6-" + std::to_string(drawn->getIndex() + 1));
  EXPECT_EQ(gift->getName(), "");
  EXPECT_EQ(gift->getStatKey(), "99-999");
  EXPECT_EQ(gift->getWorldIndex(), 99);
  EXPECT_EQ(gift->getWorld(), nullptr);
  EXPECT_EQ(gift->getIndex(), 0);
  EXPECT_EQ(gift->getGlobalIndex(), 210) << "numbered as the first puzzle of its world";
  EXPECT_FALSE(gift->needShowTutorial());
  h.step();  // the pool releases what nobody holds
}

TEST_F(WorldsTest, FewerThanFiveWorldsDrawNoHiddenLevel) {
  useFixture("fourworlds");
  ASSERT_EQ(worlds()->getTotalWorldCount(), 4);
  // Drawing starts at index 4, and four worlds end at index 3.
  EXPECT_EQ(worlds()->randomWorld(), nullptr);
  EXPECT_EQ(GiftPuzzle::create(), nullptr);
}

TEST_F(WorldsTest, LevelFilesThatWouldInflatePastTheirLimitsAreRefusedAndTheRestStillReads) {
  json padded = {{"w", 2}, {"h", 1}, {"typeCnt", 1}, {"base", {1, 1}}, {"pad", std::string(70000, 'x')}};
  // The list f2 is refused by its unpacked size. The list f3 passes that check and is refused by
  // its element count, 5 * 1048576 = 5242880 against 4194304. Record p11 meets the much lower size
  // limit for records.
  const std::string root = useLevels(
      {worldList({{1, 0, 2, 1}, {2, 0, 1, 1}, {3, 0, 1, 1}}),
       // Past the size a puzzle list may have, and within it but with too many elements.
       package(0, {puzzleList(1, 10, 2), record(10), {"p11", levelgen::msgpack(padded)}, {"f2", packedNils(17u << 20)},
                   {"f3", packedNils(5u << 20)}})});
  const std::string pkg = root + "/data/pkg_0.bin";
  // Repeated bytes compress so well that more than 22 MB shrink to under 200 KB; the size on disk
  // says nothing about what the entries unpack to.
  ASSERT_LT(std::filesystem::file_size(pkg), 200u << 10) << "the whole package is small";

  EXPECT_TRUE(world(1)->getPuzzles().empty());
  EXPECT_TRUE(engine::logcap::contains("[ZipFile] entry f2 in " + pkg + " is too large"));
  EXPECT_TRUE(engine::logcap::contains("Fail to load: f2"));
  EXPECT_TRUE(world(2)->getPuzzles().empty());
  EXPECT_TRUE(engine::logcap::contains("Fail to parse: f3: " + std::to_string((5u << 20) + 5) +
                                       " bytes, more than 4194304 elements"));

  // The sound world next to them plays; its record padded past a record's size is refused.
  ASSERT_EQ(world(0)->getPuzzles().size(), 2u);
  bool loaded = false;
  world(0)->getPuzzle(0)->loadData([&](bool ok) { loaded = ok; });
  EXPECT_TRUE(loaded);
  // The flag is still true from the puzzle before, so the callback has to run and set it to false.
  world(0)->getPuzzle(1)->loadData([&](bool ok) { loaded = ok; });
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(engine::logcap::contains("[ZipFile] entry p11 in " + pkg + " is too large"));
}

TEST_F(WorldsTest, AWorldListThatWouldInflatePastItsLimitLeavesNothingToPlay) {
  // A world list that is too large ends up like an empty one: no worlds, and log lines for both
  // the refusal and the empty list.
  useLevels({{"data/folders.bin", {{"folders", packedNils(17u << 20)}}, false, {}}});
  EXPECT_EQ(worlds()->getTotalWorldCount(), 0);
  EXPECT_TRUE(engine::logcap::contains("[ZipFile] entry folders in"));
  EXPECT_TRUE(engine::logcap::contains("the world list is empty"));
}

TEST_F(WorldsTest, APackageIsOpenedOnceForEveryWorldThatSharesIt) {
  const std::string root = useLevels(
      {worldList({{1, 0, 2, 1}, {2, 0, 2, 1}}),
       package(0, {puzzleList(1, 10, 2), puzzleList(2, 20, 2), record(10), record(21)})});
  // Asking for world 0's puzzles opens the package, so this has to come before the file is
  // removed.
  ASSERT_EQ(world(0)->getPuzzles().size(), 2u);
  // Read from the archive opened then: nothing opens the file again.
  std::filesystem::remove(root + "/data/pkg_0.bin");
  ASSERT_EQ(world(1)->getPuzzles().size(), 2u);
  EXPECT_EQ(world(1)->getPuzzle(1)->getId(), 21);
  // The records, too, must come from the archive that is already open, not just the puzzle lists.
  for (Puzzle* p : {world(0)->getPuzzle(0), world(1)->getPuzzle(1)}) {
    bool loaded = false;
    p->loadData([&](bool ok) { loaded = ok; });
    EXPECT_TRUE(loaded) << p->getId();
  }
}

TEST_F(WorldsTest, EveryPuzzleOfAVeryLargeWorldKnowsItsPlace) {
  // Large enough that finding a puzzle's index by searching the list would be felt: 100000
  // searches of about 50000 steps make five billion.
  constexpr int kCount = 1000 * 100;
  useLevels({worldList({{1, 0, 2, 3}, {2, 1, 1000, 100}, {3, 0, 1, 1}}),
             package(0, {puzzleList(1, 1, 6), puzzleList(3, 7, 1)}), package(1, {puzzleList(2, 100, kCount)})});
  WorldData* large = world(1);
  ASSERT_EQ(static_cast<int>(large->getPuzzles().size()), kCount);
  EXPECT_EQ(large->getIndex(), 1);
  // Misplaced puzzles are counted and checked once, so a fault gives one failure instead of up to
  // 100000.
  int misplaced = 0;
  for (int i = 0; i < kCount; ++i) {
    const Puzzle* p = large->getPuzzle(i);
    // World 0 declares 2 * 3 = 6 puzzles, so the global indices start at 6 here, while the ids
    // start at 100.
    if (p->getIndex() != i || p->getGlobalIndex() != 6 + i || p->getId() != 100 + i) ++misplaced;
  }
  EXPECT_EQ(misplaced, 0);
  Puzzle* last = large->getPuzzle(kCount - 1);
  EXPECT_TRUE(last->isLastPuzzleOfWorld());
  EXPECT_EQ(last->getNext(), nullptr);
  EXPECT_EQ(last->getName(), "2-100000");
  EXPECT_EQ(large->getPuzzle(5)->getNext(), large->getPuzzle(6));
  EXPECT_EQ(world(2)->getFirstPuzzleGlobalIndex(), 6 + kCount);
  EXPECT_EQ(world(2)->getPuzzle(0)->getLevel(), 7 + kCount);

  // A puzzle of a list read before is no longer one of the world's.
  engine::RefPtr<Puzzle> earlier(large->getPuzzle(7));
  // The RefPtr keeps the old puzzle alive while the list is read again into new puzzles. The old
  // one then has to answer -1 and not the place it used to have.
  large->loadPuzzles();
  EXPECT_EQ(earlier->getIndex(), -1);
  EXPECT_EQ(large->getPuzzleIndex(earlier.get()), -1);
  EXPECT_EQ(large->getPuzzle(7)->getIndex(), 7);
}

class NoWorldsTest : public WorldsTest, public ::testing::WithParamInterface<const char*> {};

// Without worlds the questions get neutral answers, null, -1 or false, and loadData() has to get
// through this state as well.
TEST_P(NoWorldsTest, NothingToPlayIsASafeState) {
  useFixture(GetParam());
  EXPECT_EQ(worlds()->getTotalWorldCount(), 0);
  EXPECT_TRUE(engine::logcap::contains("the world list is empty"));
  UserData* user = UserData::shared();
  user->loadData();
  EXPECT_EQ(user->getCurrentWorld(), nullptr);
  EXPECT_EQ(user->getCurrentPuzzle(), nullptr);
  EXPECT_EQ(user->getCurrentPuzzleIndex(), -1);
  EXPECT_EQ(user->getCurWorldIndex(), -1);
  EXPECT_FALSE(user->isAllWorldsDone());
  EXPECT_FALSE(user->needUnlockNewWorld());
  EXPECT_FALSE(user->isNeedShowFilpGame());
  EXPECT_EQ(worlds()->getPrevWorld(), nullptr);
  EXPECT_EQ(worlds()->randomWorld(), nullptr);
  EXPECT_EQ(GiftPuzzle::create(), nullptr);
  // With no worlds there is nothing to find fault with, so the check passes.
  EXPECT_TRUE(checkWorlds().ok());
}

// The parameter is the name of a fixture; both of them must end in an empty world list.
INSTANTIATE_TEST_SUITE_P(Files, NoWorldsTest, ::testing::Values("nofolders", "empty"));

}  // namespace
