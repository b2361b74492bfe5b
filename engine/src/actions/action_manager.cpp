#include "engine/actions/action_manager.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/scene/node.h"

namespace engine {

struct ActionManager::Entry {
  RefPtr<Action> action;  // released only when the entry goes, never during a pass
  Node* target = nullptr;
  bool removed = false;
};

struct ActionManager::Target {
  bool paused = false;
  std::vector<std::shared_ptr<Entry>> actions;  // start order
};

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

ActionManager::Target* ActionManager::findTarget(const Node* target) {
  auto it = targets_.find(target);
  return it == targets_.end() ? nullptr : it->second.get();
}

const ActionManager::Target* ActionManager::findTarget(const Node* target) const {
  auto it = targets_.find(target);
  return it == targets_.end() ? nullptr : it->second.get();
}

ActionManager::Target& ActionManager::targetFor(Node* target, bool paused) {
  auto& slot = targets_[target];
  if (!slot) {
    slot = std::make_unique<Target>();
    slot->paused = paused;
  }
  return *slot;
}

void ActionManager::forgetIfIdle(const Node* target) {
  auto it = targets_.find(target);
  if (it != targets_.end() && !it->second->paused && it->second->actions.empty()) targets_.erase(it);
}

void ActionManager::compact() {
  if (inPass_) return;  // the pass compacts when it ends
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->removed; }),
                 entries_.end());
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  if (!action || !target) {
    log("[ActionManager] addAction ignored: no action or no target");
    return;
  }
  if (byAction_.count(action)) {
    log("[ActionManager] the action is already running; the second start is ignored");
    return;
  }
  auto e = std::make_shared<Entry>();
  e->action = action;
  e->target = target;
  targetFor(target, paused).actions.push_back(e);
  entries_.push_back(e);
  byAction_.emplace(action, e);
  action->startWithTarget(target);
}

// The entry is held by value: its containers may let go of it while the action stops.
void ActionManager::drop(std::shared_ptr<Entry> e) {
  if (e->removed) return;
  e->removed = true;
  byAction_.erase(e->action.get());
  if (Target* rec = findTarget(e->target)) {
    auto& v = rec->actions;
    v.erase(std::remove(v.begin(), v.end(), e), v.end());
    forgetIfIdle(e->target);
  }
  compact();
  // Last, so that a stop that starts new actions finds the manager in order.
  e->action->stop();
}

void ActionManager::removeAction(Action* action) {
  auto it = byAction_.find(action);
  if (it != byAction_.end()) drop(it->second);
}

void ActionManager::removeAllActions() {
  std::vector<std::shared_ptr<Entry>> all = entries_;
  for (auto& e : all) drop(e);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  Target* rec = findTarget(target);
  if (!rec) return;
  std::vector<std::shared_ptr<Entry>> mine = rec->actions;
  for (auto& e : mine) drop(e);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  if (tag == Action::kInvalidTag) {
    log("[ActionManager] removal by the invalid tag %d ignored", tag);
    return;
  }
  Target* rec = findTarget(target);
  if (!rec) return;
  for (const auto& e : rec->actions) {
    if (e->action->getTag() == tag) {
      drop(e);
      return;
    }
  }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  if (tag == Action::kInvalidTag) {
    log("[ActionManager] removal by the invalid tag %d ignored", tag);
    return;
  }
  Target* rec = findTarget(target);
  if (!rec) return;
  std::vector<std::shared_ptr<Entry>> mine = rec->actions;
  for (auto& e : mine)
    if (e->action->getTag() == tag) drop(e);
}

void ActionManager::removeTarget(Node* target) {
  removeAllActionsFromTarget(target);
  targets_.erase(target);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  if (tag == Action::kInvalidTag) return nullptr;
  const Target* rec = findTarget(target);
  if (!rec) return nullptr;
  for (const auto& e : rec->actions)
    if (e->action->getTag() == tag) return e->action.get();
  return nullptr;
}

size_t ActionManager::runningActionCount(const Node* target) const {
  const Target* rec = findTarget(target);
  return rec ? rec->actions.size() : 0;
}

void ActionManager::pauseTarget(Node* target) {
  if (!target) return;
  targetFor(target, true).paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  Target* rec = findTarget(target);
  if (!rec) return;
  rec->paused = false;
  forgetIfIdle(target);
}

bool ActionManager::isTargetPaused(const Node* target) const {
  const Target* rec = findTarget(target);
  return rec && rec->paused;
}

void ActionManager::update(float dt) {
  // What starts from here on waits for the next frame.
  std::vector<std::shared_ptr<Entry>> snapshot = entries_;
  bool outer = !inPass_;
  inPass_ = true;
  for (const auto& e : snapshot) {
    if (e->removed || isTargetPaused(e->target)) continue;
    // The target lives through its action's step even when the step removes it from the tree.
    RefPtr<Node> hold(e->target);
    e->action->step(dt);
    if (!e->removed && e->action->isDone()) drop(e);
  }
  if (outer) {
    inPass_ = false;
    compact();
  }
}

}  // namespace engine
