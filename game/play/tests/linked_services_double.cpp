#include "game/play/tests/linked_services_double.h"

#include "game/play/linked_services.h"

namespace linked_double {
State& state() {
  static State s;
  return s;
}
}  // namespace linked_double

namespace linked {

using linked_double::state;

void startExperimentAt(int globalIndex) { state().experimentsStarted.push_back(globalIndex); }

int variantPuzzleIdAt(int globalIndex) {
  auto it = state().variantIds.find(globalIndex);
  return it == state().variantIds.end() ? 0 : it->second;
}

std::optional<std::vector<uint8_t>> cachedVariantRecord(int variantId) {
  auto it = state().variantRecords.find(variantId);
  if (it == state().variantRecords.end()) return std::nullopt;
  return it->second;
}

void preloadExperimentsFrom(int globalIndex) { state().preloads.push_back(globalIndex); }

int itemCount(int itemType) { return state().items[itemType]; }

void writeItemCount(int itemType, int count) {
  state().items[itemType] = count;
  state().writes.emplace_back(itemType, count);
}

void tellAdLayerLevel(int finishedLevels) { state().adLevels.push_back(finishedLevels); }

}  // namespace linked
