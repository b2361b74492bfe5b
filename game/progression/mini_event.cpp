#include "game/progression/mini_event.h"

#include <algorithm>

#include "app/settings.h"

namespace {
// The tiles waiting for the chapter map.
constexpr const char* kJigsawCollectKey = "miniEventJigsawCollect";
}  // namespace

MiniEventManager* MiniEventManager::shared() {
  static MiniEventManager manager;
  return &manager;
}

void MiniEventManager::needGetInJigsaw(int count) { Settings::set(kJigsawCollectKey, std::max(0, count)); }

int MiniEventManager::getInJigsawCount() const { return Settings::getInt(kJigsawCollectKey, 0); }

void MiniEventManager::updateProgress(engine::Node*, int count, const std::function<void()>& done) {
  if (active_ && count > 0)
    Settings::set(Settings::kMiniEventCurCollectCount,
                  Settings::getInt(Settings::kMiniEventCurCollectCount, 0) + count);
  if (done) done();
}
