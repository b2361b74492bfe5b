#pragma once
// The test double of the level layer's neighbours: item counts, experiment variants and the ad
// layer, held in memory and recorded for the tests to read. Its object installs it through
// linked::setServices before the first case runs.
#include <cstdint>
#include <map>
#include <vector>

namespace linked_double {

struct State {
  std::map<int, int> items;                           // item kind -> count
  std::vector<std::pair<int, int>> writes;            // writeItemCount calls, in order
  std::map<int, int> variantIds;                      // global index -> variant id
  std::map<int, std::vector<uint8_t>> variantRecords;  // variant id -> cached bytes
  std::vector<int> experimentsStarted;
  std::vector<int> preloads;
  std::vector<int> adLevels;
};

// The process-wide state (each test case runs in its own process).
State& state();

}  // namespace linked_double
