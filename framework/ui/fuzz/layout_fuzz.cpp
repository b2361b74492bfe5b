// Arbitrary bytes as a layout document: read into a tree with parameters (one of them refers to
// itself), built with the game's node maker into a running scene, run as an action
// description, and stepped for a few frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/log.h"
#include "engine/platform/gl_view.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "framework/ui/action/action_language.h"
#include "framework/ui/layout/custom_node_maker.h"
#include "framework/ui/layout/xml_layout.h"

namespace {

bool setUp() {
  engine::logcap::setEcho(false);
  engine::Director* director = engine::Director::getInstance();
  director->setView(engine::GLView::createWithFrame("fuzz", engine::Rect(0, 0, 750, 1334)));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setUp();
  (void)ready;
  engine::logcap::clear();
  engine::Director* director = engine::Director::getInstance();
  director->replaceScene(engine::Scene::create());
  director->runFrame(0);
  engine::Scene* scene = director->getRunningScene();

  const std::string xml(reinterpret_cast<const char*>(data), size);
  const zorva::json params = {{"title", "Title"}, {"n", 3}, {"name", "${name}!"}, {"box", {{"a", 1}}}};
  const zorva::json tree = zorva::xmlTextToJson(xml, params);

  zorva::CustomNodeMaker maker;
  engine::Node* root = maker.makeNode(scene, tree);
  int calls = 0;
  const zorva::ActionCallbacks callbacks = {{"finish", [&calls] { ++calls; }}};
  zorva::runActionWithJson(root ? root : scene, tree, callbacks);
  if (engine::FiniteTimeAction* action = zorva::makeAction(tree, callbacks)) scene->runAction(action);

  for (int i = 0; i < 3; ++i) director->runFrame(0.4f);
  scene->stopAllActions();
  scene->removeAllChildren();
  director->runFrame(0);
  return 0;
}
