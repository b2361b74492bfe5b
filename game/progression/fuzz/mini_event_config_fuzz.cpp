// The mini event's configuration as bytes of any kind: parsed as JSON, its stage and world lists
// read and checked as a downloaded package's are. Nothing may throw or crash, and a configuration
// the check accepts must hold what the event relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

#include <nlohmann/json.hpp>

#include "game/progression/mini_event.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const nlohmann::json config = nlohmann::json::parse(data, data + size, nullptr, false);
  std::vector<StageReward> stages;
  std::vector<StageRange> ranges;
  MiniEvent::readLists(config, stages, ranges);
  if (!MiniEvent::checkLists(stages, ranges).empty()) return 0;
  std::set<int> numbers;
  for (const StageReward& s : stages) {
    if (s.stage <= 0 || s.targetCount <= 0 || s.reward.empty() || !numbers.insert(s.stage).second) std::abort();
    for (const RewardItem& item : s.reward)
      if (item.count <= 0 || item.type < kCoins || item.type > kWand) std::abort();
  }
  return 0;
}
