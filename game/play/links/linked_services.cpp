// The level layer's calls into its neighbours: the experiment manager, the item store and the
// ad bridge. Kept in one place so the tests can link a double of these services instead.
#include "game/play/linked_services.h"

#include "framework/services/db/data_ref.h"
#include "game/progression/coin_manager.h"
#include "platform/ab_testing_manager.h"
#include "platform/mellix/mellix.h"

namespace linked {

void startExperimentAt(int globalIndex) { zorva::ABTestingManager::shared()->startExperiment(globalIndex); }

int variantPuzzleIdAt(int globalIndex) { return zorva::ABTestingManager::shared()->getVarientPuzzleId(globalIndex); }

std::optional<std::vector<uint8_t>> cachedVariantRecord(int variantId) {
  zorva::DataRef* data = zorva::ABTestingManager::shared()->loadPuzzleData(variantId);
  if (!data || data->size() <= 0) return std::nullopt;
  return std::vector<uint8_t>(data->bytes(), data->bytes() + data->size());
}

void preloadExperimentsFrom(int globalIndex) { zorva::ABTestingManager::shared()->preloadTests(globalIndex); }

int itemCount(int type) { return CoinManager::shared()->getCount(static_cast<VirtualItemType>(type)); }

void writeItemCount(int type, int count) { CoinManager::shared()->setInt(static_cast<VirtualItemType>(type), count); }

void tellAdLayerLevel(int finishedLevels) { mellix::setGameLevelForAd(finishedLevels); }

}  // namespace linked
