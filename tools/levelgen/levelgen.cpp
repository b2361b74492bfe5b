#include "levelgen.h"

#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "game/play/level_check.h"
#include "game/play/puzzle_data.h"
#include "game/play/random_source.h"

using nlohmann::json;

namespace levelgen {

std::vector<uint8_t> msgpack(const json& value) { return json::to_msgpack(value); }

const std::vector<WorldPlan>& worldPlans() {
  static const std::vector<WorldPlan> plans = {
      {1, 0, 4, 6, "Morning Market", "Morgenmarkt"},     {2, 0, 4, 6, "Harbour Lights", "Hafenlichter"},
      {3, 1, 6, 9, "Clockwork Town", "Uhrwerkstadt"},    {4, 1, 6, 9, "Lantern Valley", "Laternental"},
      {5, 2, 6, 9, "Glass Garden", "Glasgarten"},        {6, 2, 6, 9, "Cloud Orchard", "Wolkengarten"},
      {7, 3, 8, 12, "Starlit Archive", "Sternenarchiv"},
  };
  return plans;
}

namespace {

// ---- What each world brings

struct Style {
  std::vector<std::pair<int, int>> sizes;  // cols x rows
  float fillMin, fillMax;
  int facesMin, facesMax;
  float barrierChance;
  int barrierPairsMax;
  float moveChance;
  std::vector<int> moveSets;
  float clearChance, bombChance, secretChance;
  bool regenerate;  // used-up bombs and rockets may come back
  float slack;      // time limit over the measured time
};

const Style& styleOf(int world) {
  static const std::vector<Style> styles = {
      {{{6, 8}}, 0.62f, 0.85f, 6, 9, 0, 0, 0, {}, 0.25f, 0.2f, 0, false, 1.6f},
      {{{6, 8}, {7, 8}}, 0.6f, 0.85f, 8, 11, 0.7f, 3, 0, {}, 0.3f, 0.25f, 0, false, 1.5f},
      {{{6, 8}, {6, 9}, {7, 9}}, 0.6f, 0.85f, 9, 13, 0.5f, 3, 0.6f, {0}, 0.3f, 0.3f, 0, false, 1.45f},
      {{{7, 9}, {8, 9}}, 0.6f, 0.85f, 10, 15, 0.5f, 3, 0.6f, {0, 1, 2}, 0.3f, 0.3f, 0.4f, false, 1.4f},
      {{{8, 9}, {7, 10}}, 0.6f, 0.88f, 12, 17, 0.5f, 4, 0.6f, {0, 1, 2, 3, 4}, 0.3f, 0.35f, 0.4f, true, 1.35f},
      {{{8, 9}, {8, 10}}, 0.6f, 0.9f, 14, 19, 0.5f, 4, 0.65f, {0, 1, 2, 3, 4}, 0.35f, 0.35f, 0.4f, true, 1.3f},
      {{{7, 10}, {8, 9}, {8, 10}}, 0.6f, 0.9f, 14, 22, 0.5f, 4, 0.7f, {0, 1, 2, 3, 4}, 0.35f, 0.4f, 0.45f, true,
       1.25f},
  };
  return styles[static_cast<size_t>(std::clamp(world, 0, static_cast<int>(styles.size()) - 1))];
}

bool chance(RandomSource& rng, float p) { return p > 0 && rng.between(0.f, 1.f) < p; }

int tileCount(const std::vector<uint8_t>& base) {
  return static_cast<int>(std::count(base.begin(), base.end(), PuzzleData::kTileCell));
}

// A mirror-symmetric board: full, then carved with small blocks until about `fill` of it holds
// tiles, then barriers in mirrored pairs. An even number of tiles.
std::vector<uint8_t> makeLayout(int cols, int rows, float fill, int barrierPairs, RandomSource& rng) {
  const int half = (cols + 1) / 2;
  std::vector<uint8_t> base(static_cast<size_t>(cols * rows), PuzzleData::kTileCell);
  auto set = [&](int x, int y, uint8_t v) {
    base[static_cast<size_t>(x + cols * y)] = v;
    base[static_cast<size_t>((cols - 1 - x) + cols * y)] = v;
  };
  const int target = static_cast<int>(std::lround(fill * static_cast<float>(cols * rows)));
  for (int guard = 0; tileCount(base) > target && guard < 500; ++guard) {
    const bool block = rng.between(0, 9) < 6;
    const int bw = block ? rng.between(1, 2) : 1;
    const int bh = block ? rng.between(1, 3) : 1;
    const int x0 = rng.between(0, half - 1);
    const int y0 = rng.between(0, rows - 1);
    for (int x = x0; x < std::min(half, x0 + bw); ++x)
      for (int y = y0; y < std::min(rows, y0 + bh); ++y) set(x, y, 0);
  }
  for (int b = 0; b < barrierPairs; ++b) {
    const int x = rng.between(0, half - 1);
    const int y = rng.between(0, rows - 1);
    set(x, y, PuzzleData::kBarrierCell);
  }
  if (tileCount(base) % 2 != 0) {
    // Only the middle column of an odd width holds a single cell of a mirrored pair.
    const int mid = cols / 2;
    for (int y = rows - 1; y >= 0; --y)
      if (base[static_cast<size_t>(mid + cols * y)] == PuzzleData::kTileCell) {
        base[static_cast<size_t>(mid + cols * y)] = 0;
        break;
      }
  }
  return base;
}

json toolConfig(int cnt, int tm, bool regnt, int regntCnt) {
  json c = {{"enable", true}, {"cnt", cnt}};
  if (tm > 0) c["tm"] = tm;
  if (regnt) {
    c["regnt"] = true;
    c["regntCnt"] = regntCnt;
  }
  return c;
}

// The path lesson's board: 4 x 6 with an empty bottom row, tiles in cells 4 to 23.
json pathLessonRecord() {
  std::vector<int> base(24, 1);
  for (int i = 0; i < 4; ++i) base[static_cast<size_t>(i)] = 0;
  return {{"w", 4}, {"h", 6}, {"typeCnt", 10}, {"base", base}};
}

json designLevel(int gi, int world, int index, int count, RandomSource& rng) {
  if (gi == 0) return pathLessonRecord();
  const Style& st = styleOf(world);
  const float progress = count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.f;
  const bool lesson = gi >= 1 && gi <= 5;

  const auto size = st.sizes[static_cast<size_t>(rng.between(0, static_cast<int>(st.sizes.size()) - 1))];
  const int cols = size.first, rows = size.second;
  const float fill = lesson ? 0.75f : rng.between(st.fillMin, st.fillMax);
  const int barrierPairs = !lesson && chance(rng, st.barrierChance) ? rng.between(1, st.barrierPairsMax) : 0;
  std::vector<uint8_t> base = makeLayout(cols, rows, fill, barrierPairs, rng);
  const int pairs = tileCount(base) / 2;
  int faces = st.facesMin + static_cast<int>(std::lround(progress * static_cast<float>(st.facesMax - st.facesMin)));
  faces = std::clamp(faces + rng.between(-1, 1), 4, std::min(32, pairs));
  if (lesson) faces = 6;

  json rec = {{"w", cols}, {"h", rows}, {"typeCnt", faces}};
  rec["base"] = std::vector<int>(base.begin(), base.end());

  if (!lesson && chance(rng, st.moveChance) && !st.moveSets.empty()) {
    const int set = st.moveSets[static_cast<size_t>(rng.between(0, static_cast<int>(st.moveSets.size()) - 1))];
    std::vector<int> dirs = {rng.between(1, 4)};
    if (rng.between(0, 2) == 0) dirs.push_back(rng.between(1, 4));
    const int start = rng.between(2, 5);
    const int interval = rng.between(1, 4);
    rec["moveSet"] = set;
    rec["move"] = {{"dir", dirs},
                   {"stMin", start},
                   {"stMax", start + rng.between(0, 2)},
                   {"intMin", interval},
                   {"intMax", interval + rng.between(0, 2)}};
  }

  // Tile tools: the rocket's lesson at level 12, the bomb's at 18 and the wand's at 22 (the
  // wand needs bombs); ordinary levels from then on draw them by the world's chances.
  const bool clearOpen = gi >= 11;
  const bool bombOpen = gi >= 17;
  bool clear = gi == 11 || (clearOpen && gi > 11 && chance(rng, st.clearChance));
  bool bomb = gi == 17 || gi == 21 || (bombOpen && gi > 17 && gi != 21 && chance(rng, st.bombChance));
  if (gi == 17 || gi == 21) clear = false;
  if (gi == 11) bomb = false;
  if (clear) {
    const bool regnt = st.regenerate && rng.between(0, 1) == 0;
    rec["clear"] = toolConfig(rng.between(1, 2), 0, regnt, rng.between(1, 2));
  }
  if (bomb) {
    const bool regnt = st.regenerate && rng.between(0, 1) == 0;
    const int cnt = gi == 21 ? 2 : rng.between(1, 2);
    rec["bomb"] = toolConfig(cnt, 40 + 5 * rng.between(0, 4), regnt, rng.between(1, 2));
  }
  if (chance(rng, st.secretChance)) rec["secret"] = toolConfig(rng.between(2, 4), 0, false, 0);
  return rec;
}

engine::RefPtr<PuzzleData> recordOf(const json& rec) {
  engine::RefPtr<PuzzleData> data(new PuzzleData());
  data->release();
  from_json(rec, *data);
  if (!validatePuzzleData(*data)) return nullptr;
  return data;
}

int roundUpTo5(double v) { return static_cast<int>(std::ceil(v / 5.0) * 5.0); }

constexpr int kCalibrationRuns = 3;
constexpr int kUnlimited = 100000;

// Sets "time" and "maxScore" by playing the level; weakens its bombs when they beat the bot.
void calibrate(json& rec, int gi, int world, const Options& options) {
  const Style& st = styleOf(world);
  for (int attempt = 0; attempt < 8; ++attempt) {
    rec["time"] = kUnlimited;
    engine::RefPtr<PuzzleData> data = recordOf(rec);
    if (!data) return;
    float longest = 0;
    bool lost = false;
    for (int k = 0; k < kCalibrationRuns && !lost; ++k) {
      BotOptions bot;
      bot.secondsPerPair = options.secondsPerPair;
      bot.seed = options.seed ^ static_cast<uint32_t>(7919 * (gi + 1) + 104729 * (k + 1));
      const BotResult r = playLevelByBot(data.get(), bot);
      lost = !r.won;
      longest = std::max(longest, r.timeUsed);
    }
    if (lost) {
      // Only bombs beat a player without a clock: give them longer, then take them away.
      if (rec.contains("bomb") && attempt < 4)
        rec["bomb"]["tm"] = rec["bomb"]["tm"].get<int>() + 20;
      else
        rec.erase("bomb");
      continue;
    }
    const int time = std::max(20, roundUpTo5(longest * st.slack + 6.0));
    rec["time"] = time;
    data = recordOf(rec);
    std::vector<int> scores;
    for (int k = 0; k < kCalibrationRuns; ++k) {
      BotOptions bot;
      bot.secondsPerPair = options.secondsPerPair;
      bot.seed = options.seed ^ static_cast<uint32_t>(7919 * (gi + 1) + 104729 * (k + 1));
      const BotResult r = playLevelByBot(data.get(), bot);
      if (!r.won) {
        lost = true;
        break;
      }
      scores.push_back(r.score);
    }
    if (lost) {
      rec["time"] = time + 10;
      if (rec.contains("bomb")) rec["bomb"]["tm"] = rec["bomb"]["tm"].get<int>() + 10;
      continue;
    }
    std::sort(scores.begin(), scores.end());
    const int median = scores[scores.size() / 2];
    rec["maxScore"] = std::max(10, static_cast<int>(std::lround(median / 5.0)) * 5);
    return;
  }
}

std::string featuresOf(const json& rec) {
  std::string f;
  auto add = [&](const char* s) {
    if (!f.empty()) f += ",";
    f += s;
  };
  const auto& base = rec["base"];
  if (std::find(base.begin(), base.end(), json(16)) != base.end()) add("barriers");
  if (rec.contains("move")) add(("move" + std::to_string(rec["moveSet"].get<int>())).c_str());
  if (rec.contains("clear")) add("rocket");
  if (rec.contains("bomb")) add("bomb");
  if (rec.contains("secret")) add("secret");
  return f;
}

int puzzleId(const WorldPlan& plan, int index) { return plan.id * 100 + index + 1; }

}  // namespace

std::vector<OutFile> generateWorlds(const Options& options, std::vector<LevelNote>* notes) {
  RandomSource rng(options.seed);
  const std::vector<WorldPlan>& plans = worldPlans();
  json folders = json::array();
  std::map<int, std::vector<Entry>> packages;
  int gi = 0;
  for (size_t w = 0; w < plans.size(); ++w) {
    const WorldPlan& plan = plans[w];
    folders.push_back({{"id", plan.id},
                       {"name", {{"en", plan.nameEn}, {"de", plan.nameDe}}},
                       {"packageIdx", plan.packageIdx},
                       {"attr", {{"w", plan.w}, {"h", plan.h}}}});
    const int count = plan.w * plan.h;
    json list = json::array();
    std::vector<Entry> records;
    for (int i = 0; i < count; ++i, ++gi) {
      const int id = puzzleId(plan, i);
      list.push_back({{"id", id}});
      json rec = designLevel(gi, static_cast<int>(w), i, count, rng);
      calibrate(rec, gi, static_cast<int>(w), options);
      if (notes) {
        LevelNote n;
        n.globalIndex = gi;
        n.cols = rec["w"].get<int>();
        n.rows = rec["h"].get<int>();
        n.tiles = static_cast<int>(std::count(rec["base"].begin(), rec["base"].end(), json(1)));
        n.faces = rec["typeCnt"].get<int>();
        n.time = rec.value("time", 0);
        n.maxScore = rec.value("maxScore", 0);
        n.features = featuresOf(rec);
        notes->push_back(n);
      }
      records.push_back({"p" + std::to_string(id), msgpack(rec)});
    }
    std::vector<Entry>& pkg = packages[plan.packageIdx];
    pkg.push_back({"f" + std::to_string(plan.id), msgpack(list)});
    pkg.insert(pkg.end(), records.begin(), records.end());
  }
  std::vector<OutFile> out;
  out.push_back({"folders.bin", {{"folders", msgpack(folders)}}, false, {}});
  for (auto& [idx, entries] : packages) out.push_back({"pkg_" + std::to_string(idx) + ".bin", entries, false, {}});
  return out;
}

// ---- Damaged files for the tests

std::vector<OutFile> faultFixtures() {
  std::vector<OutFile> out;
  const json sound = {{"w", 2}, {"h", 2}, {"typeCnt", 2}, {"time", 60}, {"maxScore", 10}, {"base", {1, 1, 1, 1}}};

  json folders = json::array({
      {{"id", 1}, {"name", {{"en", "Faults"}, {"de", 5}}}, {"packageIdx", 0}, {"attr", {{"w", 3}, {"h", 2}}}},
      7,
      {{"id", 2}, {"packageIdx", 0}, {"attr", {{"w", 2}, {"h", 2}}}},
      {{"id", 3}, {"packageIdx", 1}, {"attr", {{"w", 2}, {"h", 2}}}},
      {{"id", 4}, {"packageIdx", 2}, {"attr", {{"w", 2}, {"h", 2}}}},
      {{"id", 5}, {"packageIdx", 3}, {"attr", {{"w", 2}, {"h", 2}}}},
      {{"id", 6}, {"packageIdx", 4}, {"attr", {{"w", 2}, {"h", 2}}}},
      {{"id", 8}, {"packageIdx", "4"}, {"attr", "2x2"}, {"name", "x"}},
  });
  json enableOne = sound;
  enableOne["bomb"] = {{"enable", 1}, {"cnt", 2}, {"tm", 30}};
  json typeZero = sound;
  typeZero["typeCnt"] = 0;
  json type33 = sound;
  type33["typeCnt"] = 33;
  json odd = sound;
  odd["base"] = {1, 1, 1, 0};
  json longBase = {{"w", 8}, {"h", 9}, {"typeCnt", 8}, {"base", std::vector<int>(80, 1)}};
  json wrongTypes = {{"w", "8"}, {"h", 2.5}, {"typeCnt", "x"}, {"base", "abc"}, {"time", true}};
  out.push_back({"faults/data/folders.bin", {{"folders", msgpack(folders)}}, false, {}});
  out.push_back({"faults/data/pkg_0.bin",
                 {{"f1", msgpack(json::array({{{"id", 11}}, {{"id", 12}}, {{"id", 13}}, {{"id", 14}}, {{"id", 15}},
                                              {{"id", 16}}}))},
                  {"p11", msgpack(enableOne)},
                  {"p12", msgpack(typeZero)},
                  {"p13", msgpack(type33)},
                  {"p14", msgpack(odd)},
                  {"p15", msgpack(longBase)},
                  {"p16", msgpack(sound)},
                  {"f2", msgpack(json::array({{{"id", 21}}, {{"id", 22}}, "x"}))},
                  {"p21", msgpack(json::array({1, 2, 3}))},
                  {"p22", msgpack(wrongTypes)}},
                 false,
                 {}});
  // No pkg_1: that world's package is missing.
  out.push_back({"faults/data/pkg_2.bin", {}, true, {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'}});
  out.push_back({"faults/data/pkg_3.bin", {{"p51", msgpack(sound)}}, false, {}});
  out.push_back({"faults/data/pkg_4.bin", {{"f6", msgpack(json{{"id", 61}})}, {"p61", msgpack(sound)}}, false, {}});

  out.push_back({"nofolders/data/folders.bin", {{"worlds", msgpack(json::array())}}, false, {}});
  out.push_back({"empty/data/folders.bin", {{"folders", msgpack(json::array())}}, false, {}});

  json four = json::array();
  for (int i = 0; i < 4; ++i)
    four.push_back({{"id", i + 1}, {"packageIdx", 0}, {"attr", {{"w", 1}, {"h", 2}}}});
  std::vector<Entry> pkg;
  for (int i = 0; i < 4; ++i) {
    pkg.push_back({"f" + std::to_string(i + 1),
                   msgpack(json::array({{{"id", 10 * (i + 1) + 1}}, {{"id", 10 * (i + 1) + 2}}}))});
    pkg.push_back({"p" + std::to_string(10 * (i + 1) + 1), msgpack(sound)});
    pkg.push_back({"p" + std::to_string(10 * (i + 1) + 2), msgpack(sound)});
  }
  out.push_back({"fourworlds/data/folders.bin", {{"folders", msgpack(four)}}, false, {}});
  out.push_back({"fourworlds/data/pkg_0.bin", pkg, false, {}});
  return out;
}

// ---- Files

bool writeFile(const std::string& folder, const OutFile& file, std::string& error) {
  namespace fs = std::filesystem;
  const fs::path path = fs::path(folder) / file.path;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) {
    error = "cannot make " + path.parent_path().string() + ": " + ec.message();
    return false;
  }
  if (file.raw) {
    std::ofstream outFile(path, std::ios::binary | std::ios::trunc);
    outFile.write(reinterpret_cast<const char*>(file.rawBytes.data()), static_cast<std::streamsize>(file.rawBytes.size()));
    if (!outFile) error = "cannot write " + path.string();
    return static_cast<bool>(outFile);
  }
  zipFile zf = zipOpen64(path.string().c_str(), APPEND_STATUS_CREATE);
  if (!zf) {
    error = "cannot create " + path.string();
    return false;
  }
  bool ok = true;
  for (const Entry& e : file.entries) {
    // A fixed time stamp keeps the archive the same from run to run.
    zip_fileinfo info{};
    info.tmz_date.tm_year = 2024;
    info.tmz_date.tm_mon = 0;
    info.tmz_date.tm_mday = 1;
    ok = ok && zipOpenNewFileInZip64(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_BEST_COMPRESSION, 0) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zf, e.bytes.data(), static_cast<unsigned>(e.bytes.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
  }
  ok = zipClose(zf, nullptr) == ZIP_OK && ok;
  if (!ok) error = "cannot write " + path.string();
  return ok;
}

bool readZipEntries(const std::string& path, std::vector<Entry>& out, std::string& error) {
  out.clear();
  unzFile uf = unzOpen64(path.c_str());
  if (!uf) {
    error = path + " is missing or not a zip file";
    return false;
  }
  bool ok = true;
  for (int rc = unzGoToFirstFile(uf); rc == UNZ_OK && ok; rc = unzGoToNextFile(uf)) {
    char name[512];
    unz_file_info64 info{};
    ok = unzGetCurrentFileInfo64(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK &&
         info.uncompressed_size < (64u << 20) && unzOpenCurrentFile(uf) == UNZ_OK;
    if (!ok) break;
    Entry e{name, std::vector<uint8_t>(static_cast<size_t>(info.uncompressed_size))};
    const int read = e.bytes.empty() ? 0 : unzReadCurrentFile(uf, e.bytes.data(), static_cast<unsigned>(e.bytes.size()));
    ok = read == static_cast<int>(e.bytes.size()) && unzCloseCurrentFile(uf) == UNZ_OK;
    out.push_back(std::move(e));
  }
  unzClose(uf);
  if (!ok) error = path + " has an unreadable entry";
  return ok;
}

bool sameAsFolder(const std::vector<OutFile>& files, const std::string& folder, std::vector<std::string>& differences) {
  namespace fs = std::filesystem;
  differences.clear();
  for (const OutFile& f : files) {
    std::vector<Entry> stored;
    std::string error;
    if (!readZipEntries((fs::path(folder) / f.path).string(), stored, error)) {
      differences.push_back(error);
      continue;
    }
    if (stored.size() != f.entries.size()) differences.push_back(f.path + ": the entries differ in number");
    for (size_t i = 0; i < std::min(stored.size(), f.entries.size()); ++i)
      if (!(stored[i] == f.entries[i])) {
        differences.push_back(f.path + ": entry " + f.entries[i].name + " differs");
        break;
      }
  }
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(folder, ec)) {
    const std::string name = item.path().filename().string();
    const bool known = std::any_of(files.begin(), files.end(), [&](const OutFile& f) { return f.path == name; });
    if (!known && item.path().extension() == ".bin") differences.push_back(name + " is not made by the generator");
  }
  return differences.empty();
}

}  // namespace levelgen
