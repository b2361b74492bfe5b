#pragma once
// What the chapter map asks of the screens above its library: the home scene it goes back to,
// and the prompts it may offer between pieces (the sign-in guide, rate us, the mini event's
// welcome). The game installs one record at launch; without it, or for an empty entry, the map
// goes on as if the prompt were not due and the back button stays on the map with a log line.
#include <functional>

namespace engine {
class Node;
class Scene;
}

struct MapHost {
  // A fresh home scene, autoreleased; null when none can be built.
  std::function<engine::Scene*()> makeHomeScene;
  // The sign-in guide is due (a guest whose progress reached the next threshold).
  std::function<bool()> signInReady;
  // Opens the sign-in dialog on the running scene; null when it cannot.
  std::function<engine::Node*()> showSignIn;
  // Opens the rate-us dialog on the running scene; `clicked` hears its result (0: rated).
  std::function<engine::Node*(std::function<void(int)> result)> showRateUs;
  // Opens the lucky spin (its first spin not free) on the running scene; null when it cannot.
  std::function<engine::Node*()> showLuckySpin;
  // Opens the mini event's welcome on the running scene (created with `fromButton`).
  std::function<engine::Node*(bool fromButton)> showMiniEventWelcome;
};

namespace maphost {
void install(const MapHost& host);
const MapHost& get();
}  // namespace maphost
