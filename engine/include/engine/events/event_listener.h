#pragma once
// Listeners: a touch listener (one touch at a time), a keyboard listener and a listener of one
// named custom event. A listener is registered once with the event dispatcher, either bound to a
// node (scene-graph priority: the node's place on screen ranks it) or at a fixed priority.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "engine/base/ref.h"
#include "engine/events/event.h"
#include "engine/events/key_code.h"

namespace engine {

class EventDispatcher;
class Node;
class Touch;

class EventListener : public Ref {
 public:
  enum class Type { Touch, Keyboard, Custom };

  Type getType() const { return type_; }
  // A disabled listener is passed over; it keeps its place and its claimed touches.
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  // The node it is bound to; null for fixed priorities and once removed.
  Node* getSceneGraphNode() const { return node_; }
  // 0 for a listener bound to a node.
  int getFixedPriority() const { return fixedPriority_; }
  bool isRegistered() const { return registered_; }

 protected:
  explicit EventListener(Type type) : type_(type) {}

 private:
  friend class EventDispatcher;

  Type type_;
  bool enabled_ = true;
  bool registered_ = false;
  Node* node_ = nullptr;
  int fixedPriority_ = 0;
  uint64_t serial_ = 0;  // this registration; later registrations get a new one
};

class TouchListener : public EventListener {
 public:
  static TouchListener* create();

  // Answers whether the listener claims the touch; only claimers hear of its later phases.
  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;

  // A swallowing claimer keeps the touch from every listener after it.
  void setSwallowTouches(bool swallow) { swallow_ = swallow; }
  bool isSwallowTouches() const { return swallow_; }

 private:
  TouchListener() : EventListener(Type::Touch) {}
  bool swallow_ = false;
};

class KeyboardListener : public EventListener {
 public:
  static KeyboardListener* create();

  std::function<void(KeyCode, Event*)> onKeyPressed;
  std::function<void(KeyCode, Event*)> onKeyReleased;

 private:
  KeyboardListener() : EventListener(Type::Keyboard) {}
};

class CustomListener : public EventListener {
 public:
  static CustomListener* create(const std::string& eventName, std::function<void(EventCustom*)> callback);

  const std::string& getEventName() const { return eventName_; }
  std::function<void(EventCustom*)> onEvent;

 private:
  explicit CustomListener(std::string eventName) : EventListener(Type::Custom), eventName_(std::move(eventName)) {}
  std::string eventName_;
};

}  // namespace engine
