#pragma once
// The calls of the level and progress layer into services that live in other parts of the game:
// the experiment manager (puzzle variants and their preloads), the item store (item counts) and
// the ad layer of the platform bridge. Each call goes through exactly one function here, so the
// level layer names each neighbour once; tests replace the neighbours with setServices.
#include <cstdint>
#include <optional>
#include <vector>

#include "game/progression/virtual_item.h"

namespace linked {

class Services {
 public:
  virtual ~Services() = default;
  virtual void startExperimentAt(int globalIndex) = 0;
  virtual int variantPuzzleIdAt(int globalIndex) = 0;
  virtual std::optional<std::vector<uint8_t>> cachedVariantRecord(int variantId) = 0;
  virtual void preloadExperimentsFrom(int globalIndex) = 0;
  virtual int itemCount(VirtualItemType type) = 0;
  virtual void writeItemCount(VirtualItemType type, int count) = 0;
  virtual void tellAdLayerLevel(int finishedLevels) = 0;
};

// Replaces the neighbours (not owned); null restores the real ones.
void setServices(Services* services);

// The experiment manager is told that the level of this global index is about to start.
void startExperimentAt(int globalIndex);
// The variant puzzle id the experiments assign to the level; 0 or less for none.
int variantPuzzleIdAt(int globalIndex);
// The cached record bytes of a variant puzzle; none when they are not cached.
std::optional<std::vector<uint8_t>> cachedVariantRecord(int variantId);
// Asks the server for the experiments that apply from this global index on (fire and forget).
void preloadExperimentsFrom(int globalIndex);

// The stored count of an item kind.
int itemCount(VirtualItemType type);
// Writes an item count straight into the store, without analytics or listeners.
void writeItemCount(VirtualItemType type, int count);

// Tells the ad layer how many levels the player has finished.
void tellAdLayerLevel(int finishedLevels);

}  // namespace linked
