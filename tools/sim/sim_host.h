#pragma once
// What both of game-sim's runs of the game stand on: the desktop's Java side answering the game's
// calls as a phone's would (rewarded videos end as the desktop's ad layer answers, by default
// ready and watched to the end), the name a scene is printed and journalled under, and the line
// of the items the player holds.
#include <memory>
#include <string>

#include "host/desktop_ads.h"

namespace engine {
class Scene;
}

class SimHost {
 public:
  explicit SimHost(const engine::java::AdScript& ads);
  ~SimHost();
  SimHost(const SimHost&) = delete;
  SimHost& operator=(const SimHost&) = delete;

 private:
  std::unique_ptr<engine::java::DesktopAds> ads_;
};

// A plain scene by its name, a scene of the game by its type.
std::string simSceneName(engine::Scene* scene);

// "coins C, change N, hints N, refresh N, wand N" from the item store.
std::string heldItems();
