#include "engine/scene/scene.h"

#include "engine/scene/director.h"

namespace engine {

Scene* Scene::create() {
  auto* s = new Scene();
  if (!s->init()) {
    delete s;
    return nullptr;
  }
  s->autorelease();
  return s;
}

bool Scene::init() {
  if (!Node::init()) return false;
  setAnchorPoint({0.5f, 0.5f});
  setIgnoreAnchorForPosition(true);
  setContentSize(Director::getInstance()->getVisibleSize());
  return true;
}

}  // namespace engine
