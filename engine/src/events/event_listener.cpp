#include "engine/events/event_listener.h"

namespace engine {

TouchListener* TouchListener::create() {
  auto* l = new TouchListener();
  l->autorelease();
  return l;
}

KeyboardListener* KeyboardListener::create() {
  auto* l = new KeyboardListener();
  l->autorelease();
  return l;
}

CustomListener* CustomListener::create(const std::string& eventName, std::function<void(EventCustom*)> callback) {
  auto* l = new CustomListener(eventName);
  l->onEvent = std::move(callback);
  l->autorelease();
  return l;
}

}  // namespace engine
