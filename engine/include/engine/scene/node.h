#pragma once
// The scene-graph node: hierarchy, identity, geometry, opacity and colour cascade, life cycle,
// scheduling and the visit that draws. Game classes override the virtual members named here.
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "engine/base/ref.h"
#include "engine/math/affine.h"
#include "engine/math/color.h"
#include "engine/math/geometry.h"

namespace engine {

class Action;
class Describer;
class Renderer;
class Scene;
class Scheduler;
// events
class EventDispatcher;
class Touch;

class Node : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  static Node* create();
  Node();
  ~Node() override;
  virtual bool init();

  // ---- hierarchy
  // Both forward to the name form when the child has a name, else to the tag form; the first keeps
  // the child's local z.
  void addChild(Node* child);
  void addChild(Node* child, int localZ);
  // The two overridable adders: overriding both catches every add.
  virtual void addChild(Node* child, int localZ, int tag);
  virtual void addChild(Node* child, int localZ, const std::string& name);
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeFromParent();
  void removeFromParentAndCleanup(bool cleanup);
  void removeAllChildren(bool cleanup = true);
  void removeAllChildrenWithCleanup(bool cleanup) { removeAllChildren(cleanup); }
  Node* getParent() const { return parent_; }
  // Insertion order; never re-sorted by z changes.
  virtual const std::vector<Node*>& getChildren() const { return children_.data(); }
  ssize_t getChildrenCount() const { return static_cast<ssize_t>(children_.size()); }
  // The first match in insertion order.
  Node* getChildByName(const std::string& name) const;
  Node* getChildByTag(int tag) const;
  // The scene at the root of this node's tree, or null.
  Scene* getScene() const;
  // A new local z and a new arrival number: the child moves behind every sibling of that z.
  void reorderChild(Node* child, int localZ);
  // Children as they are drawn and as touches rank them: by (local z, order of arrival).
  const std::vector<Node*>& getChildrenInDrawOrder() const;

  // ---- identity
  void setName(const std::string& name) { name_ = name; }
  const std::string& getName() const { return name_; }
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }
  // Tree dumps: the kind of node and the state it wants shown after the common fields.
  virtual std::string typeName() const { return "Node"; }
  virtual void describe(Describer& out) const;

  // ---- geometry
  virtual void setPosition(const Vec2& position);
  void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
  void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
  void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
  const Vec2& getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  virtual void setContentSize(const Size& size);
  // Virtual so that nodes laid out lazily lay out before their size is read.
  virtual const Size& getContentSize() const { return contentSize_; }
  virtual void setAnchorPoint(const Vec2& anchor);
  const Vec2& getAnchorPoint() const { return anchor_; }
  Vec2 getAnchorInPoints() const;
  virtual void setIgnoreAnchorForPosition(bool ignore);
  bool isIgnoreAnchorForPosition() const { return ignoreAnchor_; }
  virtual void setScale(float scale);
  virtual void setScaleX(float scaleX);
  virtual void setScaleY(float scaleY);
  // The x scale; meaningful as "the" scale when both agree.
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Degrees; positive turns clockwise.
  virtual void setRotation(float degrees);
  float getRotation() const { return rotation_; }
  virtual void setVisible(bool visible);
  bool isVisible() const { return visible_; }
  // A new arrival number as well, so the node moves behind its siblings of the same z.
  virtual void setLocalZOrder(int localZ);
  int getLocalZOrder() const { return localZ_; }
  virtual void setGlobalZOrder(float globalZ);
  float getGlobalZOrder() const { return globalZ_; }
  // The number that orders siblings of one z (later arrivals draw on top).
  uint64_t getOrderOfArrival() const { return arrival_; }

  // T(position + (ignoreAnchor ? A : 0)) · R(-rotation) · S(scaleX, scaleY) · T(-A)
  Affine nodeToParentTransform() const;
  Affine nodeToWorldTransform() const;
  Affine worldToNodeTransform() const;
  Affine parentToNodeTransform() const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  // Relative to the anchor point instead of the lower-left corner.
  Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
  Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
  // In the parent's space, through the virtual getContentSize().
  Rect getBoundingBox() const;

  // ---- opacity and colour: displayed = own × (parent cascades ? parent displayed : 255) / 255
  virtual void setOpacity(uint8_t opacity);
  uint8_t getOpacity() const { return realOpacity_; }
  uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
  virtual void setCascadeOpacityEnabled(bool enabled);
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  virtual void updateDisplayedOpacity(uint8_t parentOpacity);
  virtual void setColor(const Color3B& color);
  const Color3B& getColor() const { return realColor_; }
  const Color3B& getDisplayedColor() const { return displayedColor_; }
  virtual void setCascadeColorEnabled(bool enabled);
  bool isCascadeColorEnabled() const { return cascadeColor_; }
  virtual void updateDisplayedColor(const Color3B& parentColor);

  // ---- life cycle
  // Enter callback, children's onEnter (insertion order), resume(), then running.
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  // Exit callback (still in the parent), pause(), not running, then children's onExit.
  virtual void onExit();
  // Recursive: stops this node's timers and per-frame update (and, with them, its actions and
  // listeners), then the children's.
  virtual void cleanup();
  bool isRunning() const { return running_; }
  void setOnEnterCallback(std::function<void()> fn) { onEnterCallback_ = std::move(fn); }
  void setOnExitCallback(std::function<void()> fn) { onExitCallback_ = std::move(fn); }

  // ---- scheduling, forwarded to the director's scheduler; paused while the node is not running
  void schedule(std::function<void(float)> fn, const std::string& key);  // every frame
  void schedule(std::function<void(float)> fn, float interval, const std::string& key);
  void schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                const std::string& key);
  // One run after delay; a delay of 0 or less runs in the next frame.
  void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  // Timers and the per-frame update.
  void unscheduleAllCallbacks();
  void scheduleUpdate();
  void scheduleUpdateWithPriority(int priority);
  void unscheduleUpdate();
  virtual void update(float dt);
  // The one place where everything of this node that ticks stops and starts again: timers and
  // the per-frame update (actions and event listeners join here).
  void pause();
  void resume();

  // ---- actions, forwarded to the director's action manager; paused while the node is not running
  // Starts the action on this node and answers it; it first advances in the next frame.
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  // The first running action with the tag, or all of them.
  void stopActionByTag(int tag);
  void stopAllActionsByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t runningActionCount() const;

  // ---- drawing
  // Skips invisible subtrees; children with z < 0, then draw(), then the others, by draw order.
  virtual void visit(Renderer* renderer, const Affine& parentTransform, uint32_t parentFlags);
  virtual void draw(Renderer* renderer, const Affine& transform, uint32_t flags);

  // ---- events
  // The director's dispatcher. pause() and resume() pause and resume this node's listeners;
  // cleanup and destruction remove them.
  EventDispatcher* getEventDispatcher() const;
  Vec2 convertTouchToNodeSpace(const Touch* touch) const;

 private:
  void insertChild(Node* child, int localZ);
  bool canAdopt(Node* child) const;
  void detachChild(Node* child, bool cleanup);
  void markDrawOrderDirty() { drawOrderDirty_ = true; }
  void propagateOpacity();
  void propagateColor();
  // What cleanup and destruction share: this node's timers and update.
  void stopOwnServices(bool forget);

  Node* parent_ = nullptr;
  RefVector<Node> children_;
  mutable std::vector<Node*> drawOrder_;
  mutable bool drawOrderDirty_ = true;

  std::string name_;
  int tag_ = kInvalidTag;

  Vec2 position_;
  Size contentSize_;
  Vec2 anchor_;
  bool ignoreAnchor_ = false;
  float scaleX_ = 1;
  float scaleY_ = 1;
  float rotation_ = 0;
  bool visible_ = true;
  int localZ_ = 0;
  float globalZ_ = 0;
  uint64_t arrival_ = 0;

  uint8_t realOpacity_ = 255;
  uint8_t displayedOpacity_ = 255;
  bool cascadeOpacity_ = false;
  Color3B realColor_ = Color3B::WHITE;
  Color3B displayedColor_ = Color3B::WHITE;
  bool cascadeColor_ = false;

  bool running_ = false;
  bool transitionFinished_ = false;
  std::function<void()> onEnterCallback_;
  std::function<void()> onExitCallback_;
};

}  // namespace engine
