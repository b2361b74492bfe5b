#pragma once
// Runs every node's actions: the director steps it first in each frame. Actions run in the order
// they were started; the manager holds each running action, not its target (a node's destruction
// removes its actions).
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
 public:
  ActionManager();
  ~ActionManager();
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  // Starts the action on the target (startWithTarget). `paused` applies when the target has no
  // pause state yet. An action that is already running is left as it is (logged).
  void addAction(Action* action, Node* target, bool paused);
  // Each removal stops the action; one removed during a frame's pass never steps again and is
  // released after the pass.
  void removeAction(Action* action);
  void removeAllActions();
  // The target keeps its pause state.
  void removeAllActionsFromTarget(Node* target);
  // The first running action with the tag, or all of them. The invalid tag matches nothing.
  void removeActionByTag(int tag, Node* target);
  void removeAllActionsByTag(int tag, Node* target);
  // Everything about the target, its pause state included (the target is going away).
  void removeTarget(Node* target);

  Action* getActionByTag(int tag, const Node* target) const;
  // Running actions of the target, paused ones included.
  size_t runningActionCount(const Node* target) const;

  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  bool isTargetPaused(const Node* target) const;

  // One frame: steps every action of a target that is not paused over a snapshot taken at the
  // start, so actions started during the pass wait for the next frame. A finished action is
  // stopped and removed.
  void update(float dt);

 private:
  struct Entry;
  struct Target;

  Target* findTarget(const Node* target);
  const Target* findTarget(const Node* target) const;
  Target& targetFor(Node* target, bool paused);
  void forgetIfIdle(const Node* target);
  void drop(std::shared_ptr<Entry> entry);
  void compact();

  std::vector<std::shared_ptr<Entry>> entries_;  // start order
  std::unordered_map<const Node*, std::unique_ptr<Target>> targets_;
  std::unordered_map<const Action*, std::shared_ptr<Entry>> byAction_;
  bool inPass_ = false;
};

}  // namespace engine
