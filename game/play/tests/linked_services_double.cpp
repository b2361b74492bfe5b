#include "game/play/tests/linked_services_double.h"

#include "game/play/linked_services.h"

namespace linked_double {

State& state() {
  static State s;
  return s;
}

namespace {

// The in-memory neighbours, installed for the whole test executable before any case runs.
class Double final : public linked::Services {
 public:
  void startExperimentAt(int globalIndex) override { state().experimentsStarted.push_back(globalIndex); }
  int variantPuzzleIdAt(int globalIndex) override {
    auto it = state().variantIds.find(globalIndex);
    return it == state().variantIds.end() ? 0 : it->second;
  }
  std::optional<std::vector<uint8_t>> cachedVariantRecord(int variantId) override {
    auto it = state().variantRecords.find(variantId);
    if (it == state().variantRecords.end()) return std::nullopt;
    return it->second;
  }
  void preloadExperimentsFrom(int globalIndex) override { state().preloads.push_back(globalIndex); }
  int itemCount(VirtualItemType type) override { return state().items[type]; }
  void writeItemCount(VirtualItemType type, int count) override {
    state().items[type] = count;
    state().writes.emplace_back(type, count);
  }
  void tellAdLayerLevel(int finishedLevels) override { state().adLevels.push_back(finishedLevels); }
};

[[maybe_unused]] const bool installed = [] {
  static Double instance;
  linked::setServices(&instance);
  return true;
}();

}  // namespace

}  // namespace linked_double
