#pragma once
// One level's board as its designer made it, read from the level's MessagePack record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/ref.h"
#include "framework/services/util/documents.h"
#include "game/play/path_finder.h"

// The direction of a board move; None where no move is returned.
enum class MoveDir : int { None = 0, Left = 1, Right = 2, Up = 3, Down = 4 };

// The settings of one kind of tile tool (bomb, rocket or secret cover).
struct ToolConfig {
  bool enable = false;
  int cnt = 0;
  int tm = 0;
  bool regnt = false;
  int regntCnt = 0;
};

class PuzzleData : public engine::Ref {
 public:
  // Cell bytes of "base".
  static constexpr uint8_t kTileCell = 1;
  static constexpr uint8_t kBarrierCell = 16;
  // The largest board side a record may have, and the most faces a tile skin has.
  static constexpr int kMaxSide = 32;
  static constexpr int kMaxFaces = 32;

  PuzzleData();
  explicit PuzzleData(int typeCnt);

  // Process-unique identity of this record (a new record means a new number).
  int getId() const { return id_; }
  int getCols() const { return cols; }
  int getRows() const { return rows; }
  // The number of cells whose byte is 1: the tiles the board starts with.
  int getTileCount() const;
  bool hasTile(const IVec2& cell) const;
  bool isBarrier(const IVec2& cell) const;
  void setTile(const IVec2& cell);
  const std::vector<uint8_t>& getLayerData() const { return layerData; }

  int cols = 0;
  int rows = 0;
  std::vector<uint8_t> layerData;
  int typeCnt = 30;
  int originTypeCnt = 0;
  int tileSkin = -1;
  int time = 200;
  int maxScore = 50;
  int moveSet = 0;
  std::vector<MoveDir> moveDirs;
  int moveStartMin = 3;
  int moveStartMax = 3;
  int moveIntervalMin = 1;
  int moveIntervalMax = 1;
  ToolConfig bombConfig;
  ToolConfig clearConfig;
  ToolConfig secretConfig;

 private:
  // The byte of an on-board cell that is stored, else none.
  const uint8_t* byteAt(const IVec2& cell) const;
  int id_;
};

// Lenient readers: each key is read on its own; a missing key or a value of the wrong type keeps
// the field's default. They never throw.
void from_json(const nlohmann::json& j, ToolConfig& config);
void from_json(const nlohmann::json& j, PuzzleData& data);

// Makes a record safe to play: sides 1..32, faces at most maxFaces, no negative count or time,
// move ranges in order, tool counts no larger than the board, an even number of tile cells (the
// last tile cell is emptied when odd). Answers false, with a log line, for a record that cannot
// be played (a side outside 1..32, no faces, no tiles).
bool validatePuzzleData(PuzzleData& data, int maxFaces = PuzzleData::kMaxFaces);

// What one packed record may cost, from a package or a server: a board of 32 x 32 cells packs
// into about 1.3 KiB (the shipped records into less than 300 bytes), and a record is a shallow
// map. The bytes bound the elements.
inline constexpr zorva::DocumentLimits kPuzzleRecordLimits{
    .maxBytes = 64u << 10, .maxElements = 64u << 10, .maxDepth = 16};

// Decodes a packed record and validates it; none (with a log line) when the bytes do not decode
// or the record cannot be played.
engine::RefPtr<PuzzleData> readPuzzleRecord(const uint8_t* bytes, size_t size,
                                            int maxFaces = PuzzleData::kMaxFaces);
