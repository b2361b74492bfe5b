#include "framework/ui/scene/transitions.h"

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "framework/ui/action/action_language.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/scene/kept_dialogs.h"

namespace zorva {

namespace {

template <class T>
T* createTransition(float duration, engine::Scene* scene) {
  auto* t = new T();
  if (!t->initWithDuration(duration, scene)) {
    delete t;
    return nullptr;
  }
  t->autorelease();
  return t;
}

float visibleWidth() { return engine::Director::getInstance()->getVisibleSize().width; }
float windowWidth() { return engine::Director::getInstance()->getWindowSize().width; }

// Both scenes move by dx over the duration; the incoming one hands over at the end of its move.
void slide(engine::SceneTransition* t, float dx) {
  const float d = t->getDuration();
  t->getInScene()->runAction(engine::Sequence::create(engine::MoveBy::create(d, engine::Vec2{dx, 0}),
                                                      engine::CallFunc::create([t] { t->finish(); })));
  t->getOutScene()->runAction(engine::MoveBy::create(d, engine::Vec2{dx, 0}));
}

bool runnable(const nlohmann::json& desc) {
  if (desc.is_null()) return false;
  if ((desc.is_array() || desc.is_object()) && desc.empty()) return false;
  return true;
}

}  // namespace

// ---- slides

TransitionPushIn* TransitionPushIn::create(float duration, engine::Scene* scene) {
  return createTransition<TransitionPushIn>(duration, scene);
}

void TransitionPushIn::sceneOrder() { _isInSceneOnTop = true; }

void TransitionPushIn::initScenes() { _inScene->setPosition(engine::Vec2{visibleWidth(), 0}); }

void TransitionPushIn::onEnter() {
  engine::SceneTransition::onEnter();
  initScenes();
  slide(this, -windowWidth());
}

TransitionPopOut* TransitionPopOut::create(float duration, engine::Scene* scene) {
  return createTransition<TransitionPopOut>(duration, scene);
}

void TransitionPopOut::sceneOrder() { _isInSceneOnTop = true; }

void TransitionPopOut::initScenes() { _inScene->setPosition(engine::Vec2{-visibleWidth(), 0}); }

void TransitionPopOut::onEnter() {
  engine::SceneTransition::onEnter();
  initScenes();
  slide(this, windowWidth());
}

// ---- described in a file

TransitionCustom* TransitionCustom::create(engine::Scene* scene, const std::string& name) {
  auto* t = new TransitionCustom();
  t->readFile(name);
  if (!t->initWithDuration(0, scene)) {
    delete t;
    return nullptr;
  }
  t->autorelease();
  return t;
}

TransitionCustom* TransitionCustom::create(engine::Scene* scene, const std::string& inFile,
                                           const std::string& outFile, bool inSceneOnTop) {
  auto* t = new TransitionCustom();
  t->inSceneFile = inFile;
  t->outSceneFile = outFile;
  t->isInSceneOnTop = inSceneOnTop;
  if (!t->initWithDuration(0, scene)) {
    delete t;
    return nullptr;
  }
  t->autorelease();
  return t;
}

void TransitionCustom::readFile(const std::string& name) {
  const nlohmann::json root = xmlToJson(name + ".xml", nlohmann::json());
  if (!root.is_object() || root.value("type", "") != "Transition") {
    engine::log("[TransitionCustom] no transition in %s.xml", name.c_str());
    return;
  }
  auto children = root.find("children");
  if (children != root.end() && children->is_array()) {
    for (const auto& child : *children) {
      if (!child.is_object()) continue;
      const std::string type = child.value("type", "");
      if (type != "SceneIn" && type != "SceneOut") continue;
      nlohmann::json set = child;
      set["type"] = "ActionSet";
      (type == "SceneIn" ? inSceneActions : outSceneActions) = std::move(set);
    }
  }
  auto onTop = root.find("isInSceneOnTop");
  if (onTop != root.end()) {
    if (onTop->is_boolean()) {
      isInSceneOnTop = onTop->get<bool>();
    } else if (onTop->is_string()) {
      isInSceneOnTop = onTop->get<std::string>() == "true";
    }
  }
}

void TransitionCustom::sceneOrder() { _isInSceneOnTop = isInSceneOnTop; }

void TransitionCustom::initScenes() { _inScene->setPosition(engine::Vec2{-visibleWidth(), 0}); }

void TransitionCustom::onEnter() {
  engine::SceneTransition::onEnter();
  initScenes();
  const ActionCallbacks callbacks = {{"finish", [this] { finishTransition(); }}};
  // The file form is read here like runActionWithXml would, so that a missing file is seen.
  nlohmann::json inDesc = inSceneActions;
  if (!runnable(inDesc) && !inSceneFile.empty()) inDesc = xmlToJson(inSceneFile + ".xml", nlohmann::json());
  const bool hasIn = runnable(inDesc);
  if (hasIn) runActionWithJson(_inScene, inDesc, callbacks);
  if (runnable(outSceneActions)) {
    runActionWithJson(_outScene, outSceneActions, ActionCallbacks{});
  } else if (!outSceneFile.empty()) {
    runActionWithXml(_outScene, outSceneFile, ActionCallbacks{});
  }
  if (_isInSceneOnTop) {
    moveKeptDialogsTo(_inScene);
    dialogsMoved_ = true;
  }
  // Nothing would ever call "finish": hand over now rather than leave the incoming scene hidden
  // with input locked.
  if (!hasIn) {
    engine::log("[TransitionCustom] no part for the incoming scene; finished at once");
    finishTransition();
  }
}

void TransitionCustom::finishTransition() {
  if (isFinished()) return;
  if (!dialogsMoved_) {
    moveKeptDialogsTo(_inScene);
    dialogsMoved_ = true;
  }
  finish();
}

}  // namespace zorva
