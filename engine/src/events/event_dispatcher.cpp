#include "engine/events/event_dispatcher.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/transition.h"

namespace engine {

namespace {

// Numbers every node of the running scene's tree in draw order: children of local z < 0, the
// node, then its other children; a transition draws its two scenes in its own place.
void number(const Node* node, std::unordered_map<const Node*, size_t>& index) {
  const std::vector<Node*>& order = node->getChildrenInDrawOrder();
  size_t i = 0;
  for (; i < order.size() && order[i]->getLocalZOrder() < 0; ++i) number(order[i], index);
  index.emplace(node, index.size());
  if (auto* t = dynamic_cast<const SceneTransition*>(node)) {
    for (Scene* s : t->scenesInDrawOrder())
      if (s) number(s, index);
  }
  for (; i < order.size(); ++i) number(order[i], index);
}

std::unordered_map<const Node*, size_t> runningTreeIndex() {
  std::unordered_map<const Node*, size_t> index;
  Director* d = Director::peekInstance();
  if (Scene* running = d ? d->getRunningScene() : nullptr) number(running, index);
  return index;
}

EventListener::Type listenerTypeOf(Event::Type type) {
  switch (type) {
    case Event::Type::Touch:
      return EventListener::Type::Touch;
    case Event::Type::Keyboard:
      return EventListener::Type::Keyboard;
    case Event::Type::Custom:
      break;
  }
  return EventListener::Type::Custom;
}

// Collects a node and, when asked, every node below it (real children, not a view's stand-ins).
void collect(Node* node, bool recursive, std::unordered_set<const Node*>& out) {
  out.insert(node);
  if (!recursive) return;
  for (Node* c : node->getChildrenInDrawOrder()) collect(c, true, out);
}

}  // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
  for (auto& l : listeners_) {
    l->registered_ = false;
    l->node_ = nullptr;
  }
}

// ---------------------------------------------------------------- registration

bool EventDispatcher::add(EventListener* listener, Node* node, int fixedPriority) {
  if (!listener) {
    log("[EventDispatcher] addListener: null listener ignored");
    return false;
  }
  if (listener->registered_) {
    log("[EventDispatcher] addListener: the listener is registered already; ignored");
    return false;
  }
  listener->registered_ = true;
  listener->node_ = node;
  listener->fixedPriority_ = fixedPriority;
  listener->serial_ = nextSerial_++;
  listeners_.emplace_back(listener);
  return true;
}

void EventDispatcher::addListener(EventListener* listener, Node* node) {
  if (!node) {
    log("[EventDispatcher] addListener: no node to bind the listener to; ignored");
    return;
  }
  add(listener, node, 0);
}

void EventDispatcher::addListener(EventListener* listener, int fixedPriority) {
  if (fixedPriority == 0) {
    log("[EventDispatcher] addListener: fixed priority 0 is reserved for node-bound listeners; ignored");
    return;
  }
  add(listener, nullptr, fixedPriority);
}

CustomListener* EventDispatcher::addCustomListener(const std::string& eventName,
                                                   std::function<void(EventCustom*)> callback) {
  CustomListener* l = CustomListener::create(eventName, std::move(callback));
  addListener(l, 1);
  return l;
}

void EventDispatcher::unregister(EventListener* listener) {
  listener->registered_ = false;
  listener->node_ = nullptr;
}

void EventDispatcher::removeWhere(const std::function<bool(const EventListener*)>& match) {
  // A dispatch under way holds its own references, so a listener removed now is freed after it.
  std::vector<RefPtr<EventListener>> kept;
  kept.reserve(listeners_.size());
  for (auto& l : listeners_) {
    if (match(l.get()))
      unregister(l.get());
    else
      kept.push_back(std::move(l));
  }
  listeners_ = std::move(kept);
}

void EventDispatcher::removeListener(EventListener* listener) {
  if (!listener || !listener->registered_) return;
  removeWhere([listener](const EventListener* l) { return l == listener; });
}

void EventDispatcher::removeListenersFor(Node* node, bool recursive) {
  if (!node) return;
  std::unordered_set<const Node*> nodes;
  collect(node, recursive, nodes);
  removeWhere([&nodes](const EventListener* l) { return l->node_ && nodes.count(l->node_); });
}

void EventDispatcher::removeCustomListeners(const std::string& eventName) {
  removeWhere([&eventName](const EventListener* l) {
    return l->getType() == EventListener::Type::Custom &&
           static_cast<const CustomListener*>(l)->getEventName() == eventName;
  });
}

void EventDispatcher::removeAllListeners() {
  removeWhere([](const EventListener*) { return true; });
}

void EventDispatcher::pauseListenersFor(Node* node, bool recursive) {
  if (!node) return;
  std::unordered_set<const Node*> nodes;
  collect(node, recursive, nodes);
  pausedNodes_.insert(nodes.begin(), nodes.end());
}

void EventDispatcher::resumeListenersFor(Node* node, bool recursive) {
  if (!node) return;
  std::unordered_set<const Node*> nodes;
  collect(node, recursive, nodes);
  for (const Node* n : nodes) pausedNodes_.erase(n);
}

void EventDispatcher::forgetNode(Node* node, bool destroyed) {
  if (!node) return;
  removeListenersFor(node);
  if (destroyed) pausedNodes_.erase(node);
}

// ---------------------------------------------------------------- order

bool EventDispatcher::isActive(const EventListener* l, const TraversalIndex& index) const {
  if (!l->registered_ || !l->enabled_) return false;
  const Node* n = l->node_;
  if (!n) return true;
  return n->isRunning() && !isPaused(n) && index.count(n) != 0;
}

// Checked again before each call of a dispatch: a listener removed, disabled or paused by an
// earlier one is passed over at once.
bool EventDispatcher::stillListening(const EventListener* l) const {
  if (!l->registered_ || !l->enabled_) return false;
  const Node* n = l->node_;
  return !n || (n->isRunning() && !isPaused(n));
}

std::vector<RefPtr<EventListener>> EventDispatcher::ordered(EventListener::Type type, const TraversalIndex& index,
                                                            const std::string* customName) const {
  struct Entry {
    EventListener* l;
    int group;     // 0: fixed below 0, 1: node-bound, 2: fixed above 0
    float globalZ;
    size_t place;  // traversal index
  };
  std::vector<Entry> entries;
  for (const auto& ref : listeners_) {
    EventListener* l = ref.get();
    if (l->getType() != type || !isActive(l, index)) continue;
    if (customName && static_cast<CustomListener*>(l)->getEventName() != *customName) continue;
    if (l->node_)
      entries.push_back({l, 1, l->node_->getGlobalZOrder(), index.at(l->node_)});
    else
      entries.push_back({l, l->fixedPriority_ < 0 ? 0 : 2, 0, 0});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.group != b.group) return a.group < b.group;
    if (a.group == 1) {
      if (a.globalZ != b.globalZ) return a.globalZ > b.globalZ;
      return a.place > b.place;  // drawn later = on top = asked first
    }
    return a.l->fixedPriority_ < b.l->fixedPriority_;
  });
  std::vector<RefPtr<EventListener>> out;
  out.reserve(entries.size());
  for (const Entry& e : entries) out.emplace_back(e.l);
  return out;
}

std::vector<ListenerInfo> EventDispatcher::listenersInOrder(Event::Type type) const {
  std::vector<ListenerInfo> out;
  for (const auto& l : ordered(listenerTypeOf(type), runningTreeIndex(), nullptr))
    out.push_back({l.get(), l->node_, l->fixedPriority_});
  return out;
}

// ---------------------------------------------------------------- touches

Touch* EventDispatcher::findTouch(int id) const {
  auto it = touches_.find(id);
  return it == touches_.end() ? nullptr : it->second.touch.get();
}

void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<TouchPoint>& points) {
  if (!enabled_) return;
  for (const TouchPoint& p : points) {
    if (phase == TouchPhase::Began)
      touchBegan(p);
    else
      touchFollowUp(phase, p);
  }
}

void EventDispatcher::touchBegan(const TouchPoint& point) {
  const int id = static_cast<int>(point.id);
  if (auto it = touches_.find(id); it != touches_.end()) {
    // The end of the earlier touch of this id never arrived: its claimers hear it cancelled.
    TouchState stale = std::move(it->second);
    touches_.erase(it);
    tellClaimers(TouchPhase::Cancelled, stale);
  }
  RefPtr<Touch> touch(new Touch(id, point.location));
  touch->release();  // the RefPtr holds the only reference
  touches_[id].touch = touch;

  EventTouch event(TouchPhase::Began);
  for (const auto& ref : ordered(EventListener::Type::Touch, runningTreeIndex(), nullptr)) {
    auto* l = static_cast<TouchListener*>(ref.get());
    if (!stillListening(l) || !l->onTouchBegan) continue;
    const uint64_t serial = l->serial_;
    event.setCurrentTarget(l->node_);
    bool claimed = l->onTouchBegan(touch.get(), &event);
    if (claimed && l->registered_ && l->serial_ == serial) {
      auto it = touches_.find(id);
      if (it != touches_.end() && it->second.touch == touch) it->second.claimers.push_back({RefPtr<TouchListener>(l), serial});
    }
    if ((claimed && l->isSwallowTouches()) || event.isStopped()) break;
  }
  auto it = touches_.find(id);
  if (it != touches_.end() && it->second.touch == touch && it->second.claimers.empty()) touches_.erase(it);
}

void EventDispatcher::touchFollowUp(TouchPhase phase, const TouchPoint& point) {
  auto it = touches_.find(static_cast<int>(point.id));
  if (it == touches_.end()) return;  // nobody claimed it
  it->second.touch->moveTo(point.location);
  if (phase == TouchPhase::Moved) {
    TouchState state = it->second;  // claimers may change while they are told
    tellClaimers(phase, state);
    return;
  }
  // The touch is over before its claimers hear of it, so a new touch of the id starts clean.
  TouchState state = std::move(it->second);
  touches_.erase(it);
  tellClaimers(phase, state);
}

void EventDispatcher::tellClaimers(TouchPhase phase, const TouchState& state) {
  EventTouch event(phase);
  TraversalIndex index = runningTreeIndex();
  for (const Claim& c : state.claimers) {
    TouchListener* l = c.listener.get();
    if (l->serial_ != c.serial || !isActive(l, index)) continue;
    const auto& callback = phase == TouchPhase::Moved   ? l->onTouchMoved
                           : phase == TouchPhase::Ended ? l->onTouchEnded
                                                        : l->onTouchCancelled;
    if (callback) {
      event.setCurrentTarget(l->node_);
      auto fn = callback;  // the listener may replace its own callback
      fn(state.touch.get(), &event);
    }
    if (l->isSwallowTouches() || event.isStopped()) break;
  }
}

// ---------------------------------------------------------------- keys and custom events

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
  EventKeyboard event(key, pressed);
  dispatchEvent(&event);
}

void EventDispatcher::dispatchCustom(const std::string& eventName, void* userData) {
  EventCustom event(eventName, userData);
  dispatchCustomEvent(&event);
}

void EventDispatcher::dispatchEvent(Event* event) {
  if (!event) return;
  switch (event->getType()) {
    case Event::Type::Keyboard:
      if (enabled_) dispatchKeyboard(static_cast<EventKeyboard*>(event));
      return;
    case Event::Type::Custom:
      dispatchCustomEvent(static_cast<EventCustom*>(event));
      return;
    case Event::Type::Touch:
      log("[EventDispatcher] dispatchEvent: touches enter through the GL view; ignored");
      return;
  }
}

void EventDispatcher::dispatchKeyboard(EventKeyboard* event) {
  for (const auto& ref : ordered(EventListener::Type::Keyboard, runningTreeIndex(), nullptr)) {
    auto* l = static_cast<KeyboardListener*>(ref.get());
    if (!stillListening(l)) continue;
    auto fn = event->isPressed() ? l->onKeyPressed : l->onKeyReleased;
    if (!fn) continue;
    event->setCurrentTarget(l->node_);
    fn(event->key(), event);
    if (event->isStopped()) break;
  }
}

void EventDispatcher::dispatchCustomEvent(EventCustom* event) {
  const std::string name = event->getEventName();
  for (const auto& ref : ordered(EventListener::Type::Custom, runningTreeIndex(), &name)) {
    auto* l = static_cast<CustomListener*>(ref.get());
    if (!stillListening(l) || !l->onEvent) continue;
    event->setCurrentTarget(l->node_);
    auto fn = l->onEvent;
    fn(event);
    if (event->isStopped()) break;
  }
}

}  // namespace engine
