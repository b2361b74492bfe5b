#pragma once
// Sends touches, keys and custom events to their listeners.
//
// Order: fixed priorities below 0 (ascending), then listeners bound to nodes, topmost node first,
// then fixed priorities above 0 (ascending); equal places keep the order of registration.
// "Topmost" reverses the draw order of the running scene (during a scene transition, of its two
// scenes as it draws them): per node its children of local z < 0, then the node, then its other
// children, each group by (local z, arrival); ties of global z are broken by that traversal,
// higher global z first. Invisible nodes count as well: the dispatcher does no hit testing and does
// not look at visibility.
//
// A node-bound listener hears events only while its node is in the running scene's tree, is
// running and is not paused. Listeners added during a dispatch are told from the next one on;
// listeners removed during a dispatch are passed over at once and freed after it.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/base/ref.h"
#include "engine/events/event.h"
#include "engine/events/event_listener.h"
#include "engine/events/key_code.h"
#include "engine/events/touch.h"
#include "engine/platform/gl_view.h"

namespace engine {

class Node;

struct ListenerInfo {
  EventListener* listener = nullptr;
  Node* node = nullptr;   // null for fixed priorities
  int fixedPriority = 0;  // 0 for node-bound listeners
};

class EventDispatcher {
 public:
  EventDispatcher();
  ~EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  // Binds the listener to the node (scene-graph priority).
  void addListener(EventListener* listener, Node* node);
  // A fixed priority other than 0 (0 is the place of the node-bound listeners).
  void addListener(EventListener* listener, int fixedPriority);
  // Fixed priority 1.
  CustomListener* addCustomListener(const std::string& eventName, std::function<void(EventCustom*)> callback);
  void removeListener(EventListener* listener);
  // The node's own listeners; with recursive also those of every node below it.
  void removeListenersFor(Node* node, bool recursive = false);
  void removeCustomListeners(const std::string& eventName);
  void removeAllListeners();
  void pauseListenersFor(Node* node, bool recursive = false);
  void resumeListenersFor(Node* node, bool recursive = false);
  bool isPaused(const Node* node) const { return pausedNodes_.count(node) != 0; }
  // A node cleaned up loses its listeners; a node destroyed also loses its pause state.
  void forgetNode(Node* node, bool destroyed);

  // Touches in world coordinates, one by one per touch id (the GL view's touch handler). On
  // began, listeners are asked in order; one that answers true claims the touch, and a swallowing
  // claimer ends the asking. Moved, ended and cancelled go only to the touch's claimers, in the
  // order they claimed it, ending after a swallowing one. A began for an id still down first
  // cancels the earlier touch of that id.
  void dispatchTouches(TouchPhase phase, const std::vector<TouchPoint>& points);
  // Every keyboard listener in order until one stops the event.
  void dispatchKey(KeyCode key, bool pressed);
  // Every listener of that name in order, synchronously.
  void dispatchCustom(const std::string& eventName, void* userData = nullptr);
  // Keyboard and custom events; touches enter through dispatchTouches.
  void dispatchEvent(Event* event);

  // A disabled dispatcher drops touches and keys; custom events still go out, so an answer from
  // the platform is never lost.
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }

  // The listeners of a kind that would be told right now, in dispatch order, the dispatcher's own
  // lock aside (tests).
  std::vector<ListenerInfo> listenersInOrder(Event::Type type) const;
  // The touch of that id while it is down and claimed; null otherwise.
  Touch* findTouch(int id) const;

 private:
  using TraversalIndex = std::unordered_map<const Node*, size_t>;
  struct Claim {
    RefPtr<TouchListener> listener;
    uint64_t serial;
  };
  struct TouchState {
    RefPtr<Touch> touch;
    std::vector<Claim> claimers;
  };

  bool add(EventListener* listener, Node* node, int fixedPriority);
  void unregister(EventListener* listener);
  void removeWhere(const std::function<bool(const EventListener*)>& match);
  bool isActive(const EventListener* listener, const TraversalIndex& index) const;
  bool stillListening(const EventListener* listener) const;
  std::vector<RefPtr<EventListener>> ordered(EventListener::Type type, const TraversalIndex& index,
                                             const std::string* customName) const;
  void touchBegan(const TouchPoint& point);
  void touchFollowUp(TouchPhase phase, const TouchPoint& point);
  void tellClaimers(TouchPhase phase, const TouchState& state);
  void dispatchKeyboard(EventKeyboard* event);
  void dispatchCustomEvent(EventCustom* event);

  std::vector<RefPtr<EventListener>> listeners_;  // registration order
  std::unordered_set<const Node*> pausedNodes_;
  std::map<int, TouchState> touches_;
  uint64_t nextSerial_ = 1;
  bool enabled_ = true;
};

}  // namespace engine
