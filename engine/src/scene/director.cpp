#include "engine/scene/director.h"

#include <climits>

#include "engine/actions/action_manager.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/events/event_dispatcher.h"  // events
#include "engine/platform/gl_view.h"
#include "engine/scene/scene.h"
#include "engine/scene/scheduler.h"

namespace engine {

namespace {
Director* g_director = nullptr;

void releaseSlot(Scene*& slot) {
  Scene* s = slot;
  slot = nullptr;
  if (s) s->release();
}
}  // namespace

Director* Director::getInstance() {
  if (!g_director) g_director = new Director();
  return g_director;
}

Director* Director::peekInstance() { return g_director; }

void Director::destroyInstance() {
  if (!g_director) return;
  // The scenes go first, while the scheduler still takes their unscheduling.
  g_director->shutdown();
  Director* d = g_director;
  g_director = nullptr;
  delete d;
  clock::resetFrameTime();
}

Director::Director() : scheduler_(std::make_unique<Scheduler>()) {
  // actions: the per-frame update of the highest priority, so they run first in every frame
  actionManager_ = std::make_unique<ActionManager>();
  ActionManager* am = actionManager_.get();
  scheduler_->scheduleUpdate(am, INT_MIN, false, [am](float dt) { am->update(dt); });
}

Director::~Director() = default;

void Director::shutdown() {
  exitAndRelease(running_);
  releaseSlot(next_);
  releaseSlot(waiting_);
  view_.reset();
}

void Director::exitAndRelease(Scene*& scene) {
  if (!scene) return;
  Scene* s = scene;
  scene = nullptr;
  if (s->isRunning()) {
    s->onExitTransitionDidStart();
    s->onExit();
  }
  s->cleanup();
  s->release();
}

void Director::setView(GLView* view) {
  connectInput(view);  // events
  view_ = view;
}

GLView* Director::getView() const { return view_.get(); }

Size Director::getWindowSize() const { return view_ ? view_->getDesignResolution() : Size{}; }

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size{}; }

Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2{}; }

void Director::runWithScene(Scene* scene) { replaceScene(scene); }

void Director::replaceScene(Scene* scene) {
  if (!scene) {
    log("[Director] no scene to run; the request is ignored");
    return;
  }
  if (running_ && running_->isTransition() && scene != running_->getInScene()) {
    // Another scene waits until the running transition has switched to its incoming scene.
    scene->retain();
    if (waiting_) waiting_->release();
    waiting_ = scene;
    return;
  }
  setNext(scene);
}

void Director::setNext(Scene* scene) {
  if (scene == next_) return;
  scene->retain();
  if (next_) next_->release();  // replaced before it could enter
  next_ = scene;
}

void Director::switchScene() {
  Scene* n = next_;
  next_ = nullptr;
  Scene* r = running_;
  if (!r) {
    running_ = n;
    n->onEnter();
    if (!n->isTransition()) n->onEnterTransitionDidFinish();
  } else if (n->isTransition()) {
    // The transition holds the outgoing scene and starts it on its way out.
    running_ = n;
    r->release();
    n->onEnter();
  } else if (r->isTransition() && n == r->getInScene()) {
    // The transition's exit lets the outgoing scene go and tells the incoming one it has
    // arrived; the incoming scene is already running.
    running_ = n;
    r->onExit();
    r->cleanup();
    r->release();
  } else {
    running_ = nullptr;
    r->onExitTransitionDidStart();
    r->onExit();
    r->cleanup();
    r->release();
    running_ = n;
    n->onEnter();
    n->onEnterTransitionDidFinish();
  }
  if (waiting_ && !(running_ && running_->isTransition())) {
    Scene* w = waiting_;
    waiting_ = nullptr;
    setNext(w);
    w->release();
  }
}

void Director::runFrame(float dt) {
  if (ended_) {
    if (!finished_) {
      finished_ = true;
      exitAndRelease(running_);
      releaseSlot(next_);
      releaseSlot(waiting_);
    }
    return;
  }
  if (!animating_) return;

  deltaTime_ = dt;
  totalTime_ += dt;
  ++totalFrames_;
  clock::advance(dt);

  scheduler_->update(dt);

  if (next_) switchScene();

  if (running_) {
    RefPtr<Scene> hold(running_);
    running_->visit(renderer_, Affine::identity(), 0);
  }

  AutoreleasePool::current().drain();
}

// ---------------------------------------------------------------- events

EventDispatcher* Director::getEventDispatcher() const {
  if (!dispatcher_) dispatcher_ = std::make_unique<EventDispatcher>();
  return dispatcher_.get();
}

void Director::connectInput(GLView* view) {
  if (view_ && view_.get() != view) {
    view_->setTouchHandler(nullptr);
    view_->setKeyHandler(nullptr);
  }
  if (!view) return;
  // Through the instance, so a view kept past the director reaches no freed dispatcher.
  view->setTouchHandler([](TouchPhase phase, const std::vector<TouchPoint>& points) {
    if (Director* d = Director::peekInstance()) d->getEventDispatcher()->dispatchTouches(phase, points);
  });
  view->setKeyHandler([](KeyCode key, bool pressed) {
    if (Director* d = Director::peekInstance()) d->getEventDispatcher()->dispatchKey(key, pressed);
  });
}

}  // namespace engine
