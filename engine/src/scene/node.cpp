#include "engine/scene/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/action_manager.h"
#include "engine/base/log.h"
#include "engine/events/event_dispatcher.h"  // events
#include "engine/events/touch.h"             // events
#include "engine/render/renderer.h"
#include "engine/scene/describer.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/scheduler.h"

namespace engine {

namespace {

// One counter for every node, so a later arrival always sorts after an earlier one.
uint64_t g_nextArrival = 1;

// Scheduling makes the director; without one nothing can be scheduled, so the other calls have
// nothing to do.
Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
Scheduler* existingScheduler() {
  Director* d = Director::peekInstance();
  return d ? d->getScheduler() : nullptr;
}

uint8_t scaled(uint8_t own, uint8_t parent) { return static_cast<uint8_t>(own * parent / 255); }

}  // namespace

Node* Node::create() {
  auto* n = new Node();
  if (!n->init()) {
    delete n;
    return nullptr;
  }
  n->autorelease();
  return n;
}

Node::Node() = default;

Node::~Node() {
  // Children that outlive this node (held elsewhere) must not point back to it.
  for (Node* c : children_) c->parent_ = nullptr;
  stopOwnServices(true);
}

bool Node::init() { return true; }

// ---------------------------------------------------------------- hierarchy

void Node::addChild(Node* child) {
  if (!child) {
    log("[Node] addChild: null child ignored");
    return;
  }
  addChild(child, child->localZ_);
}

void Node::addChild(Node* child, int localZ) {
  if (!child) {
    log("[Node] addChild: null child ignored");
    return;
  }
  if (!child->name_.empty())
    addChild(child, localZ, std::string(child->name_));
  else
    addChild(child, localZ, child->tag_);
}

void Node::addChild(Node* child, int localZ, int tag) {
  if (!canAdopt(child)) return;
  child->tag_ = tag;
  insertChild(child, localZ);
}

void Node::addChild(Node* child, int localZ, const std::string& name) {
  if (!canAdopt(child)) return;
  child->name_ = name;
  insertChild(child, localZ);
}

bool Node::canAdopt(Node* child) const {
  if (!child) {
    log("[Node] addChild: null child ignored");
    return false;
  }
  if (child->parent_) {
    log("[Node] addChild: \"%s\" already has a parent; ignored", child->name_.c_str());
    return false;
  }
  for (const Node* n = this; n; n = n->parent_) {
    if (n == child) {
      log("[Node] addChild: \"%s\" would become its own ancestor; ignored", child->name_.c_str());
      return false;
    }
  }
  return true;
}

void Node::insertChild(Node* child, int localZ) {
  children_.pushBack(child);
  child->parent_ = this;
  child->localZ_ = localZ;
  child->arrival_ = g_nextArrival++;
  markDrawOrderDirty();
  if (cascadeOpacity_) child->updateDisplayedOpacity(displayedOpacity_);
  if (cascadeColor_) child->updateDisplayedColor(displayedColor_);
  if (running_) {
    child->onEnter();
    if (transitionFinished_) child->onEnterTransitionDidFinish();
  }
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child || child->parent_ != this) return;
  detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
  RefPtr<Node> hold(child);
  if (child->running_) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  if (cleanup) child->cleanup();
  if (child->parent_ != this) return;  // an exit hook moved it elsewhere
  child->parent_ = nullptr;
  children_.eraseObject(child);
  markDrawOrderDirty();
  // Without a parent nothing cascades into it any more.
  if (cascadeOpacity_) child->updateDisplayedOpacity(255);
  if (cascadeColor_) child->updateDisplayedColor(Color3B::WHITE);
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
  RefVector<Node> copy = children_;
  for (Node* c : copy)
    if (c->parent_ == this) removeChild(c, cleanup);
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

Node* Node::getChildByTag(int tag) const {
  for (Node* c : children_)
    if (c->tag_ == tag) return c;
  return nullptr;
}

Scene* Node::getScene() const {
  const Node* root = this;
  while (root->parent_) root = root->parent_;
  return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::reorderChild(Node* child, int localZ) {
  if (!child || child->parent_ != this) return;
  child->setLocalZOrder(localZ);
}

const std::vector<Node*>& Node::getChildrenInDrawOrder() const {
  if (drawOrderDirty_ || drawOrder_.size() != children_.size()) {
    drawOrder_ = children_.data();
    std::sort(drawOrder_.begin(), drawOrder_.end(), [](const Node* l, const Node* r) {
      return l->localZ_ != r->localZ_ ? l->localZ_ < r->localZ_ : l->arrival_ < r->arrival_;
    });
    drawOrderDirty_ = false;
  }
  return drawOrder_;
}

void Node::describe(Describer& out) const { (void)out; }

// ---------------------------------------------------------------- geometry

void Node::setPosition(const Vec2& position) { position_ = position; }
void Node::setContentSize(const Size& size) { contentSize_ = size; }
void Node::setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; }
void Node::setIgnoreAnchorForPosition(bool ignore) { ignoreAnchor_ = ignore; }
void Node::setScale(float scale) { scaleX_ = scaleY_ = scale; }
void Node::setScaleX(float scaleX) { scaleX_ = scaleX; }
void Node::setScaleY(float scaleY) { scaleY_ = scaleY; }
void Node::setRotation(float degrees) { rotation_ = degrees; }
void Node::setVisible(bool visible) { visible_ = visible; }
void Node::setGlobalZOrder(float globalZ) { globalZ_ = globalZ; }

void Node::setLocalZOrder(int localZ) {
  localZ_ = localZ;
  arrival_ = g_nextArrival++;
  if (parent_) parent_->markDrawOrderDirty();
}

Vec2 Node::getAnchorInPoints() const {
  const Size& s = getContentSize();
  return {anchor_.x * s.width, anchor_.y * s.height};
}

Affine Node::nodeToParentTransform() const {
  Vec2 a = getAnchorInPoints();
  Vec2 at = ignoreAnchor_ ? position_ + a : position_;
  float radians = -rotation_ * std::numbers::pi_v<float> / 180.f;
  return Affine::translation(-a.x, -a.y)
      .concat(Affine::scale(scaleX_, scaleY_))
      .concat(Affine::rotation(radians))
      .concat(Affine::translation(at.x, at.y));
}

Affine Node::nodeToWorldTransform() const {
  Affine t = nodeToParentTransform();
  for (const Node* p = parent_; p; p = p->parent_) t = t.concat(p->nodeToParentTransform());
  return t;
}

Affine Node::worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
Affine Node::parentToNodeTransform() const { return nodeToParentTransform().inverse(); }

Vec2 Node::convertToWorldSpace(const Vec2& p) const { return nodeToWorldTransform().apply(p); }
Vec2 Node::convertToNodeSpace(const Vec2& p) const { return worldToNodeTransform().apply(p); }
Vec2 Node::convertToWorldSpaceAR(const Vec2& p) const { return convertToWorldSpace(p + getAnchorInPoints()); }
Vec2 Node::convertToNodeSpaceAR(const Vec2& p) const { return convertToNodeSpace(p) - getAnchorInPoints(); }

Rect Node::getBoundingBox() const {
  const Size& s = getContentSize();
  return nodeToParentTransform().applyToRect({0, 0, s.width, s.height});
}

// ---------------------------------------------------------------- opacity and colour

void Node::setOpacity(uint8_t opacity) {
  realOpacity_ = opacity;
  propagateOpacity();
}

void Node::propagateOpacity() {
  uint8_t parentOpacity = parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255;
  updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
  displayedOpacity_ = scaled(realOpacity_, parentOpacity);
  if (cascadeOpacity_)
    for (Node* c : children_) c->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
  if (cascadeOpacity_ == enabled) return;
  cascadeOpacity_ = enabled;
  if (enabled) {
    propagateOpacity();
  } else {
    // Own value unchanged; the children no longer see it.
    for (Node* c : children_) c->updateDisplayedOpacity(255);
  }
}

void Node::setColor(const Color3B& color) {
  realColor_ = color;
  propagateColor();
}

void Node::propagateColor() {
  Color3B parentColor = parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::WHITE;
  updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
  displayedColor_ = {scaled(realColor_.r, parentColor.r), scaled(realColor_.g, parentColor.g),
                     scaled(realColor_.b, parentColor.b)};
  if (cascadeColor_)
    for (Node* c : children_) c->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeColorEnabled(bool enabled) {
  if (cascadeColor_ == enabled) return;
  cascadeColor_ = enabled;
  if (enabled) {
    propagateColor();
  } else {
    for (Node* c : children_) c->updateDisplayedColor(Color3B::WHITE);
  }
}

// ---------------------------------------------------------------- life cycle

void Node::onEnter() {
  if (onEnterCallback_) {
    auto fn = onEnterCallback_;  // the callback may replace itself
    fn();
  }
  RefVector<Node> copy = children_;
  for (Node* c : copy)
    if (c->parent_ == this) c->onEnter();
  resume();
  running_ = true;
}

void Node::onEnterTransitionDidFinish() {
  transitionFinished_ = true;
  RefVector<Node> copy = children_;
  for (Node* c : copy)
    if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
  transitionFinished_ = false;
  RefVector<Node> copy = children_;
  for (Node* c : copy)
    if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
  if (onExitCallback_) {
    auto fn = onExitCallback_;
    fn();
  }
  pause();
  running_ = false;
  transitionFinished_ = false;
  RefVector<Node> copy = children_;
  for (Node* c : copy)
    if (c->parent_ == this) c->onExit();
}

void Node::cleanup() {
  stopOwnServices(false);
  RefVector<Node> copy = children_;
  for (Node* c : copy)
    if (c->parent_ == this) c->cleanup();
}

void Node::stopOwnServices(bool forget) {
  if (Director* d = Director::peekInstance()) d->getEventDispatcher()->forgetNode(this, forget);  // events
  // actions
  if (Director* d = Director::peekInstance()) {
    if (forget)
      d->getActionManager()->removeTarget(this);
    else
      d->getActionManager()->removeAllActionsFromTarget(this);
  }
  Scheduler* s = existingScheduler();
  if (!s) return;
  if (forget)
    s->removeTarget(this);
  else
    s->unscheduleAllForTarget(this);
}

// ---------------------------------------------------------------- scheduling

void Node::schedule(std::function<void(float)> fn, const std::string& key) {
  schedule(std::move(fn), 0, Scheduler::kRepeatForever, 0, key);
}

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
  schedule(std::move(fn), interval, Scheduler::kRepeatForever, 0, key);
}

void Node::schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                    const std::string& key) {
  scheduler()->schedule(std::move(fn), this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
  schedule(std::move(fn), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
  if (Scheduler* s = existingScheduler()) s->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
  Scheduler* s = existingScheduler();
  return s && s->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
  if (Scheduler* s = existingScheduler()) s->unscheduleAllForTarget(this);
}

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
  scheduler()->scheduleUpdate(this, priority, !running_, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
  if (Scheduler* s = existingScheduler()) s->unscheduleUpdate(this);
}

void Node::update(float dt) { (void)dt; }

// A node that is not running schedules paused, so without a scheduler there is no state to keep.
void Node::pause() {
  if (Director* d = Director::peekInstance()) d->getActionManager()->pauseTarget(this);  // actions
  if (Scheduler* s = existingScheduler()) s->pauseTarget(this);
  if (Director* d = Director::peekInstance()) d->getEventDispatcher()->pauseListenersFor(this);  // events
}

void Node::resume() {
  if (Director* d = Director::peekInstance()) d->getActionManager()->resumeTarget(this);  // actions
  if (Scheduler* s = existingScheduler()) s->resumeTarget(this);
  if (Director* d = Director::peekInstance()) d->getEventDispatcher()->resumeListenersFor(this);  // events
}

// ---------------------------------------------------------------- actions

namespace {
ActionManager* existingActionManager() {
  Director* d = Director::peekInstance();
  return d ? d->getActionManager() : nullptr;
}
}  // namespace

Action* Node::runAction(Action* action) {
  if (!action) {
    log("[Node] runAction: null action ignored");
    return nullptr;
  }
  Director::getInstance()->getActionManager()->addAction(action, this, !running_);
  return action;
}

void Node::stopAllActions() {
  if (ActionManager* am = existingActionManager()) am->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
  if (ActionManager* am = existingActionManager()) am->removeAction(action);
}

void Node::stopActionByTag(int tag) {
  if (ActionManager* am = existingActionManager()) am->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
  if (ActionManager* am = existingActionManager()) am->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
  ActionManager* am = existingActionManager();
  return am ? am->getActionByTag(tag, this) : nullptr;
}

size_t Node::runningActionCount() const {
  ActionManager* am = existingActionManager();
  return am ? am->runningActionCount(this) : 0;
}

// ---------------------------------------------------------------- drawing

void Node::visit(Renderer* renderer, const Affine& parentTransform, uint32_t parentFlags) {
  if (!visible_) return;
  Affine transform = nodeToParentTransform().concat(parentTransform);
  // A copy: a visit-time layout may add or reorder children.
  std::vector<Node*> order = getChildrenInDrawOrder();
  RefVector<Node> hold;
  for (Node* c : order) hold.pushBack(c);
  size_t i = 0;
  for (; i < order.size() && order[i]->localZ_ < 0; ++i) order[i]->visit(renderer, transform, parentFlags);
  draw(renderer, transform, parentFlags);
  for (; i < order.size(); ++i) order[i]->visit(renderer, transform, parentFlags);
}

void Node::draw(Renderer* renderer, const Affine& transform, uint32_t flags) {
  (void)renderer;
  (void)transform;
  (void)flags;
}

// ---------------------------------------------------------------- events

EventDispatcher* Node::getEventDispatcher() const { return Director::getInstance()->getEventDispatcher(); }

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
  return touch ? convertToNodeSpace(touch->getLocation()) : Vec2{};
}

}  // namespace engine
