// The level layer's calls into its neighbours: the experiment manager, the item store and the
// ad bridge, or the replacements a test installed.
#include "game/play/linked_services.h"

#include "framework/services/db/data_ref.h"
#include "game/progression/coin_manager.h"
#include "platform/ab_testing_manager.h"
#include "platform/mellix/mellix.h"

namespace linked {

namespace {

class RealServices final : public Services {
 public:
  void startExperimentAt(int globalIndex) override { zorva::ABTestingManager::shared()->startExperiment(globalIndex); }
  int variantPuzzleIdAt(int globalIndex) override {
    return zorva::ABTestingManager::shared()->getVarientPuzzleId(globalIndex);
  }
  std::optional<std::vector<uint8_t>> cachedVariantRecord(int variantId) override {
    zorva::DataRef* data = zorva::ABTestingManager::shared()->loadPuzzleData(variantId);
    if (!data || data->size() <= 0) return std::nullopt;
    return std::vector<uint8_t>(data->bytes(), data->bytes() + data->size());
  }
  void preloadExperimentsFrom(int globalIndex) override { zorva::ABTestingManager::shared()->preloadTests(globalIndex); }
  int itemCount(VirtualItemType type) override { return CoinManager::shared()->getCount(type); }
  void writeItemCount(VirtualItemType type, int count) override { CoinManager::shared()->setInt(type, count); }
  void tellAdLayerLevel(int finishedLevels) override { mellix::setGameLevelForAd(finishedLevels); }
};

Services*& installed() {
  static Services* services = nullptr;
  return services;
}

Services& services() {
  static RealServices real;
  return installed() ? *installed() : real;
}

}  // namespace

void setServices(Services* s) { installed() = s; }

void startExperimentAt(int globalIndex) { services().startExperimentAt(globalIndex); }
int variantPuzzleIdAt(int globalIndex) { return services().variantPuzzleIdAt(globalIndex); }
std::optional<std::vector<uint8_t>> cachedVariantRecord(int variantId) { return services().cachedVariantRecord(variantId); }
void preloadExperimentsFrom(int globalIndex) { services().preloadExperimentsFrom(globalIndex); }
int itemCount(VirtualItemType type) { return services().itemCount(type); }
void writeItemCount(VirtualItemType type, int count) { services().writeItemCount(type, count); }
void tellAdLayerLevel(int finishedLevels) { services().tellAdLayerLevel(finishedLevels); }

}  // namespace linked
