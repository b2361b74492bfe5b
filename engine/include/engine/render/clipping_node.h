#pragma once
// A node whose children show only where its stencil draws (or only where it does not, when
// inverted). Nothing is rasterised here: the node keeps the stencil and its parameters, and
// answers the box its children are limited to, for hit testing.
//
// The stencil is not a child: it is held by the clipping node, placed in the clipping node's
// space, and enters, exits and is cleaned up with it (so actions can run on it). A stencil that
// has a parent of its own is left to that parent's life cycle.
#include "engine/base/ref.h"
#include "engine/scene/node.h"

namespace engine {

class ClippingNode : public Node {
 public:
  static ClippingNode* create();
  static ClippingNode* create(Node* stencil);
  bool init() override;
  virtual bool init(Node* stencil);

  // Null removes the stencil. A stencil that is this node or one of its ancestors is refused
  // (logged) and the current one kept.
  void setStencil(Node* stencil);
  Node* getStencil() const { return stencil_.get(); }
  // Pixels of the stencil with an alpha above the threshold clip; 1 (the default) uses every
  // pixel the stencil draws.
  void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
  float getAlphaThreshold() const { return alphaThreshold_; }
  void setInverted(bool inverted) { inverted_ = inverted; }
  bool isInverted() const { return inverted_; }

  // The world-space box of what the stencil draws: the union of the boxes of the stencil and its
  // visible descendants that have a size, and of a draw node's shapes. A stencil that draws
  // nothing gives a zero-size box at the stencil's world position. Without a stencil, the
  // clipping node's own box. Answers whether children are limited to that box: false when
  // inverted (they show outside the stencil, which no box describes).
  // A query for callers that need the clip; hit testing is widget clipping's business.
  bool clipRectInWorld(Rect& out) const;

  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExitTransitionDidStart() override;
  void onExit() override;
  void cleanup() override;
  // The stencil is visited for its own visit-time work, but what it draws shapes the clip and
  // is not shown: its commands do not reach the renderer.
  void visit(Renderer* renderer, const Affine& parentTransform, uint32_t parentFlags) override;

  std::string typeName() const override { return "ClippingNode"; }
  // stencil=<type or none> alphaThreshold=<t> inverted=<flag>
  void describe(Describer& out) const override;

 private:
  // The stencil, when this node drives its life cycle.
  Node* ownedStencil() const;
  bool wouldCycle(const Node* stencil) const;

  RefPtr<Node> stencil_;
  float alphaThreshold_ = 1;
  bool inverted_ = false;
  bool transitionDone_ = false;
};

}  // namespace engine
