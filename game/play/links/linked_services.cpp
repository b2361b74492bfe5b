// The bodies of the level layer's calls into its neighbours. Until the experiment manager, the
// item store and the ad bridge are part of the build, each answers as that service does when it
// has nothing: no experiment and no variant, empty item counts, and nothing told or stored.
#include "game/play/linked_services.h"

namespace linked {

void startExperimentAt(int) {}

int variantPuzzleIdAt(int) { return 0; }

std::optional<std::vector<uint8_t>> cachedVariantRecord(int) { return std::nullopt; }

void preloadExperimentsFrom(int) {}

int itemCount(int) { return 0; }

void writeItemCount(int, int) {}

void tellAdLayerLevel(int) {}

}  // namespace linked
