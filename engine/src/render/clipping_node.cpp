#include "engine/render/clipping_node.h"

#include "engine/base/log.h"
#include "engine/render/draw_node.h"
#include "engine/render/renderer.h"
#include "engine/scene/describer.h"
#include "node_text.h"

namespace engine {

namespace {

// Adds to `box` what `node` and its visible descendants cover in world space, `toWorld` being
// the node's own node-to-world transform.
void addExtent(const Node* node, const Affine& toWorld, Rect& box, bool& any) {
  if (!node->isVisible()) return;
  auto add = [&](const Rect& local) {
    Rect r = toWorld.applyToRect(local);
    box = any ? box.unionWith(r) : r;
    any = true;
  };
  const Size& s = node->getContentSize();
  if (s.width > 0 && s.height > 0) add({0, 0, s.width, s.height});
  if (auto* drawn = dynamic_cast<const DrawNode*>(node)) {
    Rect shapes;
    if (drawn->primitiveBounds(shapes)) add(shapes);
  }
  for (const Node* c : node->getChildren()) addExtent(c, c->nodeToParentTransform().concat(toWorld), box, any);
}

}  // namespace

ClippingNode* ClippingNode::create() {
  auto* n = new ClippingNode();
  if (!n->init()) {
    delete n;
    return nullptr;
  }
  n->autorelease();
  return n;
}

ClippingNode* ClippingNode::create(Node* stencil) {
  auto* n = new ClippingNode();
  if (!n->init(stencil)) {
    delete n;
    return nullptr;
  }
  n->autorelease();
  return n;
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
  if (!Node::init()) return false;
  setStencil(stencil);
  return true;
}

bool ClippingNode::wouldCycle(const Node* stencil) const {
  for (const Node* n = this; n; n = n->getParent())
    if (n == stencil) return true;
  return false;
}

Node* ClippingNode::ownedStencil() const {
  Node* s = stencil_.get();
  if (!s || s->getParent() || wouldCycle(s)) return nullptr;
  return s;
}

void ClippingNode::setStencil(Node* stencil) {
  if (stencil == stencil_.get()) return;
  if (stencil && wouldCycle(stencil)) {
    log("[ClippingNode] setStencil: \"%s\" is the clipping node or one of its ancestors; ignored",
        stencil->getName().c_str());
    return;
  }
  RefPtr<Node> old = stencil_;  // alive through its exit
  Node* oldOwned = ownedStencil();
  stencil_ = stencil;
  if (oldOwned && oldOwned->isRunning()) {
    oldOwned->onExitTransitionDidStart();
    oldOwned->onExit();
  }
  if (!isRunning()) return;
  if (Node* s = ownedStencil(); s && !s->isRunning()) {
    s->onEnter();
    if (transitionDone_) s->onEnterTransitionDidFinish();
  }
}

bool ClippingNode::clipRectInWorld(Rect& out) const {
  Affine world = nodeToWorldTransform();
  if (!stencil_) {
    const Size& s = getContentSize();
    out = world.applyToRect({0, 0, s.width, s.height});
    return !inverted_;
  }
  Rect box;
  bool any = false;
  addExtent(stencil_.get(), stencil_->nodeToParentTransform().concat(world), box, any);
  out = any ? box : Rect{world.apply(stencil_->getPosition()), Size{}};
  return !inverted_;
}

// ---------------------------------------------------------------- life cycle

void ClippingNode::onEnter() {
  Node::onEnter();
  if (Node* s = ownedStencil(); s && !s->isRunning()) s->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
  Node::onEnterTransitionDidFinish();
  transitionDone_ = true;
  if (Node* s = ownedStencil()) s->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
  transitionDone_ = false;
  Node::onExitTransitionDidStart();
  if (Node* s = ownedStencil()) s->onExitTransitionDidStart();
}

void ClippingNode::onExit() {
  Node::onExit();
  transitionDone_ = false;
  if (Node* s = ownedStencil(); s && s->isRunning()) s->onExit();
}

void ClippingNode::cleanup() {
  Node::cleanup();
  if (Node* s = ownedStencil()) s->cleanup();
}

// ---------------------------------------------------------------- drawing

void ClippingNode::visit(Renderer* renderer, const Affine& parentTransform, uint32_t parentFlags) {
  if (!isVisible()) return;
  if (stencil_) {
    RefPtr<Node> hold = stencil_;  // a visit-time hook may replace the stencil
    Renderer discard;
    hold->visit(&discard, nodeToParentTransform().concat(parentTransform), parentFlags);
  }
  Node::visit(renderer, parentTransform, parentFlags);
}

void ClippingNode::describe(Describer& out) const {
  Node::describe(out);
  out.raw("stencil", stencil_ ? stencil_->typeName() : "none");
  out.raw("alphaThreshold", node_text::number(alphaThreshold_));
  out.flag("inverted", inverted_);
}

}  // namespace engine
