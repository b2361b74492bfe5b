#pragma once
// Scenes that can be rebuilt from a saved state, the process-wide stack of such states, and the
// templates that move to another scene. Main thread only.
//
// Moving to a scene never pushes a state: going back takes the top state when there is one and
// otherwise builds a fresh scene of the target type.
#include <deque>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "framework/ui/scene/transitions.h"

namespace zorva {

// A recipe that recreates a scene, with the objects and values the scene needs for it.
class SceneState : public engine::Ref {
 public:
  using Creator = std::function<engine::Scene*(SceneState*)>;

  ~SceneState() override;

  // creator(this), or null without a creator.
  virtual engine::Scene* restore();

  // Retains obj; an object already under the key is released first. A null obj removes the key.
  void setObject(const std::string& key, engine::Ref* obj);
  engine::Ref* getObject(const std::string& key) const;
  template <class T>
  T* getObjectAs(const std::string& key) const {
    return dynamic_cast<T*>(getObject(key));
  }

  Creator creator;
  nlohmann::json values;  // null until a scene stores named values (then an object)

 private:
  std::map<std::string, engine::Ref*> objects_;  // each retained
};

// A double-ended queue of states, each retained while it is on the stack.
class SceneStack {
 public:
  static SceneStack globalStack;

  ~SceneStack();
  void push(SceneState* state);
  // The last state, or null; nothing is removed.
  SceneState* top() const;
  // Removes the last state and hands it back autoreleased (it lives until the end of the frame
  // unless retained); null when empty.
  SceneState* pop();
  // Pops every state; the bottom one comes back autoreleased, null when the stack was empty.
  SceneState* popToRoot();
  size_t size() const { return states_.size(); }

 private:
  std::deque<SceneState*> states_;
};

// A full-screen scene that can describe itself as a state.
class StatefulScene : public engine::Scene {
 public:
  using engine::Scene::init;
  // A null state means a fresh scene; a subclass given a state rebuilds itself from it.
  virtual bool init(SceneState* state);
  virtual SceneState* getState() = 0;
  // Builds "layout/" + name + ".xml" into the scene.
  virtual void setContent(const std::string& name);
};

// A new autoreleased state whose creator builds a T through T::init(state).
template <class T>
SceneState* makeState() {
  auto* state = new SceneState();
  state->creator = [](SceneState* s) -> engine::Scene* {
    T* scene = new T();
    if (!scene->init(s)) {
      delete scene;
      return nullptr;
    }
    scene->autorelease();
    return scene;
  };
  state->autorelease();
  return state;
}

// A fresh T slides in from the right over 0.3 s; a T whose init fails leaves the running scene
// and answers null.
template <class T>
T* replaceScene() {
  T* scene = new T();
  if (!scene->init(static_cast<SceneState*>(nullptr))) {
    delete scene;
    return nullptr;
  }
  scene->autorelease();
  if (auto* t = TransitionPushIn::create(0.3f, scene)) engine::Director::getInstance()->replaceScene(t);
  return scene;
}

// A T made with init(args...) comes in through the transition file; null when init fails.
template <class T, class... Args>
T* replaceSceneWithAnim(const std::string& transition, Args&&... args) {
  T* scene = new T();
  if (!scene->init(std::forward<Args>(args)...)) {
    delete scene;
    return nullptr;
  }
  scene->autorelease();
  if (auto* t = TransitionCustom::create(scene, transition)) engine::Director::getInstance()->replaceScene(t);
  return scene;
}

// Going back: the top state of the global stack restored, or a fresh T; it slides in from the
// left over 0.3 s, or comes in through the transition file when one is named. Answers the scene
// (null when it could not be built; the running scene then stays).
template <class T>
engine::Scene* goBackTo(const std::string& transition = "") {
  engine::Scene* scene = nullptr;
  if (SceneStack::globalStack.top()) {
    scene = SceneStack::globalStack.pop()->restore();
  } else {
    T* fresh = new T();
    if (fresh->init(static_cast<SceneState*>(nullptr))) {
      fresh->autorelease();
      scene = fresh;
    } else {
      delete fresh;
    }
  }
  if (!scene) {
    engine::log("[SceneStack] the scene to go back to could not be built");
    return nullptr;
  }
  engine::Scene* t = transition.empty() ? static_cast<engine::Scene*>(TransitionPopOut::create(0.3f, scene))
                                        : TransitionCustom::create(scene, transition);
  if (t) engine::Director::getInstance()->replaceScene(t);
  return scene;
}

}  // namespace zorva
