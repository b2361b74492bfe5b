#include "game/play/puzzle_data.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "engine/base/log.h"

namespace {

int g_nextPuzzleId = 1;

// A JSON number as an int: fractions are truncated, values beyond the int range saturate, and
// anything that is not a finite number gives none.
std::optional<int> numberAsInt(const nlohmann::json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<nlohmann::json::number_unsigned_t>();
    return u > static_cast<nlohmann::json::number_unsigned_t>(INT_MAX) ? INT_MAX : static_cast<int>(u);
  }
  if (v.is_number_integer()) {
    const auto i = v.get<nlohmann::json::number_integer_t>();
    return static_cast<int>(std::clamp<nlohmann::json::number_integer_t>(i, INT_MIN, INT_MAX));
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
  }
  return std::nullopt;
}

const nlohmann::json* member(const nlohmann::json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

void readInt(const nlohmann::json& j, const char* key, int& field) {
  if (const nlohmann::json* v = member(j, key))
    if (auto n = numberAsInt(*v)) field = *n;
}

void readBool(const nlohmann::json& j, const char* key, bool& field) {
  if (const nlohmann::json* v = member(j, key))
    if (v->is_boolean()) field = v->get<bool>();
}

long boardCells(const PuzzleData& d) {
  return static_cast<long>(std::max(0, d.cols)) * static_cast<long>(std::max(0, d.rows));
}

}  // namespace

PuzzleData::PuzzleData() : id_(g_nextPuzzleId++) {}

PuzzleData::PuzzleData(int faces) : PuzzleData() { typeCnt = faces; }

const uint8_t* PuzzleData::byteAt(const IVec2& cell) const {
  if (cell.x < 0 || cell.y < 0 || cell.x >= cols || cell.y >= rows) return nullptr;
  const long idx = static_cast<long>(cell.x) + static_cast<long>(cols) * cell.y;
  if (idx >= static_cast<long>(layerData.size())) return nullptr;
  return &layerData[static_cast<size_t>(idx)];
}

int PuzzleData::getTileCount() const {
  return static_cast<int>(std::count(layerData.begin(), layerData.end(), kTileCell));
}

bool PuzzleData::hasTile(const IVec2& cell) const {
  const uint8_t* b = byteAt(cell);
  return b && *b == kTileCell;
}

bool PuzzleData::isBarrier(const IVec2& cell) const {
  const uint8_t* b = byteAt(cell);
  return b && *b == kBarrierCell;
}

void PuzzleData::setTile(const IVec2& cell) {
  if (const uint8_t* b = byteAt(cell)) *const_cast<uint8_t*>(b) = kTileCell;
}

void from_json(const nlohmann::json& j, ToolConfig& config) {
  readBool(j, "enable", config.enable);
  readInt(j, "cnt", config.cnt);
  readInt(j, "tm", config.tm);
  readBool(j, "regnt", config.regnt);
  readInt(j, "regntCnt", config.regntCnt);
}

void from_json(const nlohmann::json& j, PuzzleData& data) {
  if (const nlohmann::json* move = member(j, "move"); move && move->is_object()) {
    if (const nlohmann::json* dir = member(*move, "dir"); dir && dir->is_array()) {
      std::vector<MoveDir> dirs;
      bool ok = true;
      for (const auto& v : *dir) {
        auto n = numberAsInt(v);
        if (!n) {
          ok = false;
          break;
        }
        dirs.push_back(static_cast<MoveDir>(*n));
      }
      if (ok) data.moveDirs = std::move(dirs);
    }
    readInt(*move, "stMin", data.moveStartMin);
    readInt(*move, "stMax", data.moveStartMax);
    readInt(*move, "intMin", data.moveIntervalMin);
    readInt(*move, "intMax", data.moveIntervalMax);
  }
  readInt(j, "moveSet", data.moveSet);
  readInt(j, "w", data.cols);
  readInt(j, "h", data.rows);
  readInt(j, "typeCnt", data.typeCnt);
  if (const nlohmann::json* v = member(j, "bomb")) from_json(*v, data.bombConfig);
  if (const nlohmann::json* v = member(j, "clear")) from_json(*v, data.clearConfig);
  if (const nlohmann::json* v = member(j, "secret")) from_json(*v, data.secretConfig);
  if (const nlohmann::json* base = member(j, "base"); base && base->is_array()) {
    std::vector<uint8_t> bytes;
    bytes.reserve(std::min<size_t>(base->size(), 4096));
    bool ok = true;
    for (const auto& v : *base) {
      auto n = numberAsInt(v);
      if (!n) {
        ok = false;
        break;
      }
      // A value that is no byte at all marks no tile and no barrier.
      bytes.push_back(*n >= 0 && *n <= 255 ? static_cast<uint8_t>(*n) : 0);
    }
    if (ok) data.layerData = std::move(bytes);
  }
  readInt(j, "maxScore", data.maxScore);
  readInt(j, "time", data.time);
  readInt(j, "tileSkin", data.tileSkin);
  const long cells = boardCells(data);
  if (static_cast<long>(data.layerData.size()) > cells) data.layerData.resize(static_cast<size_t>(cells));
  data.originTypeCnt = data.typeCnt;
}

namespace {

void clampTool(ToolConfig& c, int cells) {
  c.cnt = std::clamp(c.cnt, 0, cells);
  c.tm = std::max(0, c.tm);
  c.regntCnt = std::clamp(c.regntCnt, 0, cells);
}

void orderRange(int& lo, int& hi) {
  lo = std::max(0, lo);
  hi = std::max(lo, hi);
}

}  // namespace

bool validatePuzzleData(PuzzleData& d, int maxFaces) {
  if (d.cols < 1 || d.cols > PuzzleData::kMaxSide || d.rows < 1 || d.rows > PuzzleData::kMaxSide) {
    engine::log("[Puzzle] board record refused: size %d x %d", d.cols, d.rows);
    return false;
  }
  if (d.typeCnt < 1) {
    engine::log("[Puzzle] board record refused: typeCnt %d", d.typeCnt);
    return false;
  }
  maxFaces = std::clamp(maxFaces, 1, PuzzleData::kMaxFaces);
  if (d.typeCnt > maxFaces) {
    engine::log("[Puzzle] typeCnt %d lowered to the %d faces of the skin", d.typeCnt, maxFaces);
    d.typeCnt = maxFaces;
  }
  d.originTypeCnt = d.typeCnt;
  const int cells = d.cols * d.rows;
  if (static_cast<int>(d.layerData.size()) > cells) d.layerData.resize(static_cast<size_t>(cells));
  d.time = std::max(0, d.time);
  d.maxScore = std::max(0, d.maxScore);
  orderRange(d.moveStartMin, d.moveStartMax);
  orderRange(d.moveIntervalMin, d.moveIntervalMax);
  clampTool(d.bombConfig, cells);
  clampTool(d.clearConfig, cells);
  clampTool(d.secretConfig, cells);
  const int tiles = d.getTileCount();
  if (tiles == 0) {
    engine::log("[Puzzle] board record refused: no tile cells");
    return false;
  }
  if (tiles % 2 != 0) {
    // Every dealt tile needs its pair: the last tile cell stays empty.
    auto last = std::find(d.layerData.rbegin(), d.layerData.rend(), PuzzleData::kTileCell);
    *last = 0;
    engine::log("[Puzzle] odd tile count %d: the last tile cell is left empty", tiles);
  }
  return true;
}

engine::RefPtr<PuzzleData> readPuzzleRecord(const uint8_t* bytes, size_t size, int maxFaces) {
  nlohmann::json j;
  if (!zorva::decodeMsgPack(bytes, size, j, kPuzzleRecordLimits)) {
    engine::log("[Puzzle] board record refused: %zu bytes that are no record", bytes ? size : 0);
    return nullptr;
  }
  engine::RefPtr<PuzzleData> data(new PuzzleData());
  data->release();  // the holder keeps the only reference
  from_json(j, *data);
  if (!validatePuzzleData(*data, maxFaces)) return nullptr;
  return data;
}
