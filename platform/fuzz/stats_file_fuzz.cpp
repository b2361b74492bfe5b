// The event queue files are read back at every launch: whatever their bytes, the reader answers
// a queue document or a refusal, never crashes, and an accepted document has the shape the
// queue work relies on and survives being written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/base/log.h"
#include "framework/services/util/documents.h"
#include "platform/kd_stats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::logcap::setEcho(false), true);
  (void)quiet;
  nlohmann::json doc;
  if (zorva::readStatsDocument(data, size, doc)) {
    if (!doc.is_object()) std::abort();
    if (doc.contains("events") && !doc["events"].is_array()) std::abort();
    if (doc.contains("uuid") && !doc["uuid"].is_string()) std::abort();
    (void)zorva::dumpJson(doc);
    const std::vector<uint8_t> again = nlohmann::json::to_msgpack(doc);
    nlohmann::json back;
    if (!zorva::readStatsDocument(again.data(), again.size(), back)) std::abort();
  }
  engine::logcap::clear();
  return 0;
}
