// Any bytes through the readers of the level files and the cloud copy: as MessagePack, through
// the world list and puzzle list readers; as text, through the cloud copy's reply reader.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "framework/services/util/documents.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::logcap::setEcho(false);
    return true;
  }();
  (void)quiet;
  nlohmann::json value;
  if (zorva::decodeMsgPack(data, size, value)) {
    long declared = 0;
    for (const WorldData* world : readWorldList(value)) {
      if (world->w < 0 || world->h < 0 || world->w > WorldData::kMaxGridSide || world->h > WorldData::kMaxGridSide)
        std::abort();
      declared += world->getPuzzleCount();
    }
    (void)declared;
    for (const Puzzle* puzzle : readPuzzleList(value)) (void)puzzle->getId();
  }
  VirtualSaveData copy;
  if (readCloudReply(std::string(reinterpret_cast<const char*>(data), size), copy) && copy.level < 0) std::abort();
  engine::logcap::clear();
  return 0;
}
