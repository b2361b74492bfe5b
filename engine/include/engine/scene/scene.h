#pragma once
// The root of a displayed tree. A scene covers the visible area: anchor (0.5, 0.5) with the
// anchor ignored for its position, so its lower-left corner sits at its position.
#include "engine/scene/node.h"

namespace engine {

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;
  std::string typeName() const override { return "Scene"; }

  // A scene transition answers true and names its incoming scene; the director switches scenes
  // by these two (a transition runs alongside its outgoing scene and ends by switching to its
  // incoming one).
  virtual bool isTransition() const { return false; }
  virtual Scene* getInScene() const { return nullptr; }
};

}  // namespace engine
