#pragma once
// The generic node factories and the listener registration helpers that every screen, widget and
// dialog goes through. All of it runs on the main thread.
#include <utility>

#include "engine/events/event.h"
#include "engine/events/event_dispatcher.h"
#include "engine/events/event_listener.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"

namespace zorva {

// The local z order of popups opened through show().
constexpr int kPopupLocalZ = 500;

// A new T initialised with the arguments; null (and destroyed) when init fails. Otherwise added to
// the parent, when one is given, with the node's own local z order, and autoreleased.
template <class T, class... A>
T* make(engine::Node* parent, A&&... args) {
  T* node = new T();
  if (!node->init(std::forward<A>(args)...)) {
    delete node;
    return nullptr;
  }
  if (parent) parent->addChild(node);
  node->autorelease();
  return node;
}

// make() without a parent: for dialogs the caller places itself and for scenes.
template <class T, class... A>
T* create(A&&... args) {
  return make<T>(nullptr, std::forward<A>(args)...);
}

// The scene a popup opened now belongs on: the running scene, or the incoming scene while a
// transition runs (the outgoing one is about to go). Null when there is none.
inline engine::Scene* popupTargetScene() {
  engine::Scene* running = engine::Director::getInstance()->getRunningScene();
  if (!running) return nullptr;
  if (running->isTransition()) return running->getInScene();
  return running;
}

// Creates the node and adds it to popupTargetScene() at local z 500. Null, with nothing created,
// when there is no target scene or init fails.
template <class T, class... A>
T* show(A&&... args) {
  engine::Scene* target = popupTargetScene();
  if (!target) return nullptr;
  T* node = create<T>(std::forward<A>(args)...);
  if (node) target->addChild(node, kPopupLocalZ);
  return node;
}

// A one-by-one touch listener that forwards all four phases to the node's virtual handlers,
// bound to the node. Swallowing is left to the caller.
template <class T>
engine::TouchListener* registerTouchEvents(T* node) {
  auto* listener = engine::TouchListener::create();
  listener->onTouchBegan = [node](engine::Touch* t, engine::Event* e) { return node->onTouchBegan(t, e); };
  listener->onTouchMoved = [node](engine::Touch* t, engine::Event* e) { node->onTouchMoved(t, e); };
  listener->onTouchEnded = [node](engine::Touch* t, engine::Event* e) { node->onTouchEnded(t, e); };
  listener->onTouchCancelled = [node](engine::Touch* t, engine::Event* e) { node->onTouchCancelled(t, e); };
  node->getEventDispatcher()->addListener(listener, node);
  return listener;
}

// A keyboard listener that forwards presses and releases to the node, bound to the node.
template <class T>
engine::KeyboardListener* registerKeyboardEvents(T* node) {
  auto* listener = engine::KeyboardListener::create();
  listener->onKeyPressed = [node](engine::KeyCode k, engine::Event* e) { node->onKeyPressed(k, e); };
  listener->onKeyReleased = [node](engine::KeyCode k, engine::Event* e) { node->onKeyReleased(k, e); };
  node->getEventDispatcher()->addListener(listener, node);
  return listener;
}

// The back button / escape key and backspace: the keys that close dialogs.
inline bool isBackKey(engine::KeyCode key) {
  return key == engine::KeyCode::Back || key == engine::KeyCode::Backspace;
}

}  // namespace zorva
