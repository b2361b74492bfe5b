#pragma once
// The director runs the frame loop on the virtual clock: it owns the scheduler, the GL view and
// the running scene, and switches scenes between the scheduler phase and the visit.
#include <cstdint>
#include <memory>

#include "engine/base/ref.h"
#include "engine/math/geometry.h"
#include "engine/render/renderer.h"

namespace engine {

class ActionManager;
class GLView;
class Scene;
class Scheduler;
class EventDispatcher;  // events

class Director {
 public:
  static Director* getInstance();
  // The director if one exists, without making one (teardown paths).
  static Director* peekInstance();
  // Exits and releases the scenes, drops the view and the scheduler (test reset).
  static void destroyInstance();

  void setView(GLView* view);
  GLView* getView() const;
  // The design size (the visible size under show-all); zero without a view.
  Size getWindowSize() const;
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;

  // Both only record the next scene; the switch happens in the next frame. A second call before
  // the switch replaces the recorded scene, which is released without entering. While a
  // transition runs, a scene other than its incoming one waits until the transition finished.
  void runWithScene(Scene* scene);
  void replaceScene(Scene* scene);
  Scene* getRunningScene() const { return running_; }
  Scene* getNextScene() const { return next_; }

  void end() { ended_ = true; }
  bool isEnded() const { return ended_; }
  // A stopped director freezes the game entirely: frames do nothing until it starts again.
  void startAnimation() { animating_ = true; }
  void stopAnimation() { animating_ = false; }
  bool isAnimating() const { return animating_; }

  // One frame, in this order: (ended: exit and release the scene, stop; stopped: nothing), time
  // and frame count, scheduler update (actions, per-frame updates, keyed timers, main-thread
  // queue), scene switch, visit of the running scene, autorelease pool drained.
  void runFrame(float dt);
  float getDeltaTime() const { return deltaTime_; }
  uint64_t getTotalFrames() const { return totalFrames_; }
  double getTotalTime() const { return totalTime_; }

  Scheduler* getScheduler() const { return scheduler_.get(); }
  // actions: stepped first in every frame, before the other per-frame updates
  ActionManager* getActionManager() const { return actionManager_.get(); }
  // Null restores the renderer that discards.
  void setRenderer(Renderer* renderer) { renderer_ = renderer ? renderer : &discard_; }
  Renderer* getRenderer() const { return renderer_; }

  // ---- events
  // Made on first use. The view set with setView sends its touches and keys here.
  EventDispatcher* getEventDispatcher() const;

 private:
  Director();
  ~Director();
  void shutdown();
  void switchScene();
  void setNext(Scene* scene);
  void exitAndRelease(Scene*& scene);

  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<ActionManager> actionManager_;  // actions
  RefPtr<GLView> view_;
  Scene* running_ = nullptr;  // retained
  Scene* next_ = nullptr;     // retained
  Scene* waiting_ = nullptr;  // retained: waits for the running transition to finish
  bool ended_ = false;
  bool finished_ = false;  // the ended director has exited its scene
  bool animating_ = true;
  float deltaTime_ = 0;
  uint64_t totalFrames_ = 0;
  double totalTime_ = 0;
  Renderer discard_;
  Renderer* renderer_ = &discard_;

  // textures: the texture and sprite-frame caches live and die with the director, so a reset
  // starts them afresh. The elaborated names declare both classes in this namespace.
 public:
  class TextureCache* getTextureCache();
  class SpriteFrameCache* getSpriteFrameCache();

 private:
  std::shared_ptr<TextureCache> textureCache_;
  std::shared_ptr<SpriteFrameCache> spriteFrameCache_;

  // events (last: it goes first, while the rest still exists)
  void connectInput(GLView* view);
  mutable std::unique_ptr<EventDispatcher> dispatcher_;
};

}  // namespace engine
