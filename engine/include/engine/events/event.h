#pragma once
// What listeners receive: touch phases, key presses and releases, and named custom events.
// Events live on the stack of the dispatch that sends them.
#include <string>
#include <utility>

#include "engine/events/key_code.h"
#include "engine/platform/gl_view.h"

namespace engine {

class Node;

class Event {
 public:
  enum class Type { Touch, Keyboard, Custom };

  explicit Event(Type type) : type_(type) {}
  virtual ~Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  Type getType() const { return type_; }
  // No later listener hears of this event.
  void stopPropagation() { stopped_ = true; }
  bool isStopped() const { return stopped_; }
  // The node of the listener being told; null for listeners of fixed priority.
  Node* getCurrentTarget() const { return currentTarget_; }
  void setCurrentTarget(Node* node) { currentTarget_ = node; }

 private:
  Type type_;
  bool stopped_ = false;
  Node* currentTarget_ = nullptr;
};

class EventTouch : public Event {
 public:
  explicit EventTouch(TouchPhase phase) : Event(Type::Touch), phase_(phase) {}
  TouchPhase getPhase() const { return phase_; }

 private:
  TouchPhase phase_;
};

class EventKeyboard : public Event {
 public:
  EventKeyboard(KeyCode key, bool pressed) : Event(Type::Keyboard), key_(key), pressed_(pressed) {}
  KeyCode key() const { return key_; }
  bool isPressed() const { return pressed_; }

 private:
  KeyCode key_;
  bool pressed_;
};

class EventCustom : public Event {
 public:
  explicit EventCustom(std::string name, void* userData = nullptr)
      : Event(Type::Custom), name_(std::move(name)), userData_(userData) {}
  const std::string& getEventName() const { return name_; }
  // Valid only while the event is being dispatched.
  void* getUserData() const { return userData_; }
  void setUserData(void* data) { userData_ = data; }

 private:
  std::string name_;
  void* userData_;
};

}  // namespace engine
