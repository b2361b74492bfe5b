#include "framework/ui/scene/scene_state.h"

#include "framework/ui/layout/xml_layout.h"

namespace zorva {

SceneState::~SceneState() {
  for (auto& [key, obj] : objects_) obj->release();
}

engine::Scene* SceneState::restore() {
  if (!creator) {
    engine::log("[SceneState] restore without a creator");
    return nullptr;
  }
  return creator(this);
}

void SceneState::setObject(const std::string& key, engine::Ref* obj) {
  if (obj) obj->retain();  // before releasing the old one: it may be the same object
  auto it = objects_.find(key);
  if (it != objects_.end()) {
    it->second->release();
    if (obj) {
      it->second = obj;
    } else {
      objects_.erase(it);
    }
  } else if (obj) {
    objects_.emplace(key, obj);
  }
}

engine::Ref* SceneState::getObject(const std::string& key) const {
  auto it = objects_.find(key);
  return it == objects_.end() ? nullptr : it->second;
}

SceneStack SceneStack::globalStack;

SceneStack::~SceneStack() {
  for (SceneState* s : states_) s->release();
}

void SceneStack::push(SceneState* state) {
  if (!state) return;
  state->retain();
  states_.push_back(state);
}

SceneState* SceneStack::top() const { return states_.empty() ? nullptr : states_.back(); }

SceneState* SceneStack::pop() {
  if (states_.empty()) return nullptr;
  SceneState* s = states_.back();
  states_.pop_back();
  s->autorelease();  // hands the stack's reference to the pool
  return s;
}

SceneState* SceneStack::popToRoot() {
  SceneState* last = nullptr;
  while (!states_.empty()) last = pop();
  return last;
}

bool StatefulScene::init(SceneState*) { return engine::Scene::init(); }

void StatefulScene::setContent(const std::string& name) {
  makeNodeWithXml(this, "layout/" + name + ".xml", nlohmann::json());
}

}  // namespace zorva
