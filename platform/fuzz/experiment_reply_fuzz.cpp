// Experiment replies come from the server and conf columns from a file: whatever the bytes, the
// readers answer a reply (or a refusal) and a conf map, never crash, and what they read encodes
// and decodes back to the same map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "platform/ab_testing_manager.h"
#include "platform/experiment_db.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::logcap::setEcho(false), true);
  (void)quiet;
  {
    ExperimentReply reply;
    if (readExperimentReply(std::string_view(reinterpret_cast<const char*>(data), size), reply)) {
      for (const Experiment* e : reply.experiments) {
        for (const auto& [level, puzzle] : e->conf)
          if (level < e->start || level > e->end || puzzle <= 0) std::abort();
        const std::vector<unsigned char> bytes = encodeConf(e->conf);
        std::map<int, int> back;
        if (!decodeConf(bytes.data(), bytes.size(), back) || back != e->conf) std::abort();
      }
      for (const auto& [level, puzzle] : reply.applyList)
        if (level <= 0 || puzzle <= 0) std::abort();
    } else if (!reply.experiments.empty() || !reply.applyList.empty()) {
      std::abort();
    }
  }
  std::map<int, int> conf;
  if (!decodeConf(data, size, conf) && !conf.empty()) std::abort();
  engine::AutoreleasePool::current().drain();
  engine::logcap::clear();
  return 0;
}
