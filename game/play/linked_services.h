#pragma once
// The calls of the level and progress layer into services that live in other parts of the game:
// the experiment manager (puzzle variants and their preloads), the item store (item counts) and
// the ad layer of the platform bridge. Each call goes through exactly one function here, so the
// level layer names each neighbour once. links/linked_services.cpp holds their bodies.
#include <cstdint>
#include <optional>
#include <vector>

namespace linked {

// The experiment manager is told that the level of this global index is about to start.
void startExperimentAt(int globalIndex);
// The variant puzzle id the experiments assign to the level; 0 or less for none.
int variantPuzzleIdAt(int globalIndex);
// The cached record bytes of a variant puzzle; none when they are not cached.
std::optional<std::vector<uint8_t>> cachedVariantRecord(int variantId);
// Asks the server for the experiments that apply from this global index on (fire and forget).
void preloadExperimentsFrom(int globalIndex);

// The stored count of an item kind (the item kinds of the item store: 0 coins, 1 change,
// 2 hints, 3 refresh, 4 jigsaw, 5 iq_times, 6 wand).
int itemCount(int itemType);
// Writes an item count straight into the store, without analytics or listeners.
void writeItemCount(int itemType, int count);

// Tells the ad layer how many levels the player has finished.
void tellAdLayerLevel(int finishedLevels);

}  // namespace linked
