#include "engine/scene/transition.h"

#include "engine/base/log.h"
#include "engine/events/event_dispatcher.h"
#include "engine/scene/director.h"

namespace engine {

namespace {
const char* const kFinishKey = "transition_finish";

void resetPlacement(Scene* s) {
  s->setPosition(Vec2{0, 0});
  s->setScale(1);
  s->setRotation(0);
}
}  // namespace

SceneTransition* SceneTransition::create(float duration, Scene* in) {
  auto* t = new SceneTransition();
  if (!t->initWithDuration(duration, in)) {
    delete t;
    return nullptr;
  }
  t->autorelease();
  return t;
}

SceneTransition::~SceneTransition() {
  if (_inScene) _inScene->release();
  if (_outScene) _outScene->release();
}

bool SceneTransition::initWithDuration(float duration, Scene* in) {
  if (!in) {
    log("[SceneTransition] no incoming scene");
    return false;
  }
  if (!Scene::init()) return false;
  Scene* out = Director::getInstance()->getRunningScene();
  // A transition made while another runs starts only after that one has handed over to its
  // incoming scene, which is then the scene this one takes over from.
  if (out && out->isTransition()) out = out->getInScene();
  if (out == in) {
    log("[SceneTransition] the incoming scene is the running scene; refused");
    return false;
  }
  if (!out) out = Scene::create();
  if (!out) return false;
  _duration = duration > 0 ? duration : 0;
  in->retain();
  _inScene = in;
  out->retain();
  _outScene = out;
  sceneOrder();
  return true;
}

void SceneTransition::sceneOrder() { _isInSceneOnTop = true; }

std::array<Scene*, 2> SceneTransition::scenesInDrawOrder() const {
  if (_isInSceneOnTop) return {_outScene, _inScene};
  return {_inScene, _outScene};
}

void SceneTransition::onEnter() {
  Scene::onEnter();
  getEventDispatcher()->setEnabled(false);
  _outScene->onExitTransitionDidStart();
  _inScene->onEnter();
  if (_duration > 0) scheduleOnce([this](float) { finish(); }, _duration, kFinishKey);
}

void SceneTransition::finish() {
  if (finished_) return;
  Director* d = Director::getInstance();
  if (d->getRunningScene() != this) {
    log("[SceneTransition] finish: the transition is not running; ignored");
    return;
  }
  finished_ = true;
  unschedule(kFinishKey);
  _inScene->setVisible(true);
  resetPlacement(_inScene);
  _outScene->setVisible(false);
  resetPlacement(_outScene);
  // Input never stays locked, whatever happens to the transition from here on.
  unlockInput();
  d->replaceScene(_inScene);
}

void SceneTransition::onExit() {
  Scene::onExit();
  unlockInput();
  if (_outScene->isRunning()) _outScene->onExit();
  if (finished_) {
    _inScene->onEnterTransitionDidFinish();
  } else if (_inScene->isRunning()) {
    // Torn down before it finished (the director ended): the incoming scene goes as well.
    _inScene->onExitTransitionDidStart();
    _inScene->onExit();
  }
}

void SceneTransition::cleanup() {
  Scene::cleanup();
  _outScene->cleanup();
  if (!finished_) _inScene->cleanup();
}

void SceneTransition::draw(Renderer* renderer, const Affine& transform, uint32_t flags) {
  (void)transform;
  // The scenes are roots of their own trees.
  for (Scene* s : scenesInDrawOrder()) s->visit(renderer, Affine::identity(), flags);
}

void SceneTransition::unlockInput() {
  if (Director* d = Director::peekInstance()) d->getEventDispatcher()->setEnabled(true);
}

}  // namespace engine
