#pragma once
// The base of scene transitions: it holds the incoming scene and the scene that was running when
// it was made (the outgoing one), runs both side by side while input is locked, and hands over
// to the incoming scene when it finishes.
//
// Enter: the dispatcher is disabled (touches and keys dropped), the outgoing scene starts to
// exit and the incoming one enters; subclasses then place the scenes and start their animations.
// Both scenes run and are drawn in the order isInSceneOnTop() gives. A duration above 0 finishes
// by itself after that time on the scheduler; a duration of 0 waits for finish().
// finish() (once) resets both scenes and asks the director for the incoming scene; the switch
// exits the transition, which unlocks input, lets the outgoing scene exit and tells the incoming
// one it has arrived.
#include <array>
#include <string>

#include "engine/scene/scene.h"

namespace engine {

class SceneTransition : public Scene {
 public:
  static SceneTransition* create(float duration, Scene* in);
  ~SceneTransition() override;
  // Fails without an incoming scene or when the incoming scene is the outgoing one. Calls
  // sceneOrder() last.
  virtual bool initWithDuration(float duration, Scene* in);

  std::string typeName() const override { return "SceneTransition"; }
  bool isTransition() const override { return true; }
  Scene* getInScene() const override { return _inScene; }
  Scene* getOutScene() const { return _outScene; }
  float getDuration() const { return _duration; }
  bool isInSceneOnTop() const { return _isInSceneOnTop; }
  bool isFinished() const { return finished_; }
  // The two scenes as they are drawn, the lower one first.
  std::array<Scene*, 2> scenesInDrawOrder() const;

  // Runs once while the transition is the running scene; later calls do nothing.
  void finish();

  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  // Draws the two scenes in their order at the transition's own place in the draw order.
  void draw(Renderer* renderer, const Affine& transform, uint32_t flags) override;

 protected:
  // Decides _isInSceneOnTop; the base puts the incoming scene on top.
  virtual void sceneOrder();

  Scene* _inScene = nullptr;   // retained
  Scene* _outScene = nullptr;  // retained
  float _duration = 0;
  bool _isInSceneOnTop = true;

 private:
  void unlockInput();
  bool finished_ = false;
};

}  // namespace engine
