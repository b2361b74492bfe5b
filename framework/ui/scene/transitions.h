#pragma once
// The transitions between full-screen scenes: slides in from the right (forward) and from the
// left (back), and a transition played from a description file under "trans/". Input stays
// locked while any of them runs and is unlocked when it hands over.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/transition.h"

namespace zorva {

// The incoming scene enters from the right; both scenes move left by a window width.
class TransitionPushIn : public engine::SceneTransition {
 public:
  static TransitionPushIn* create(float duration, engine::Scene* scene);
  std::string typeName() const override { return "TransitionPushIn"; }
  void onEnter() override;

 protected:
  virtual void initScenes();
  void sceneOrder() override;
};

// The mirror image: the incoming scene enters from the left.
class TransitionPopOut : public engine::SceneTransition {
 public:
  static TransitionPopOut* create(float duration, engine::Scene* scene);
  std::string typeName() const override { return "TransitionPopOut"; }
  void onEnter() override;

 protected:
  virtual void initScenes();
  void sceneOrder() override;
};

// Plays name + ".xml": root "Transition" (optional "isInSceneOnTop"), children "SceneIn" and
// "SceneOut", each run like an "ActionSet" on its scene. The incoming scene starts at
// (-visible width, 0) and its description ends by calling "finish". A file that is missing or has
// no "SceneIn" finishes the transition as soon as it starts, so the scene never stays hidden
// behind locked input.
class TransitionCustom : public engine::SceneTransition {
 public:
  static TransitionCustom* create(engine::Scene* scene, const std::string& name);
  // Runs the action file inFile on the incoming scene and outFile on the outgoing one.
  static TransitionCustom* create(engine::Scene* scene, const std::string& inFile, const std::string& outFile,
                                  bool inSceneOnTop);
  std::string typeName() const override { return "TransitionCustom"; }
  void onEnter() override;
  // Bound to "finish": moves the kept dialogs when they have not moved yet, then hands over.
  void finishTransition();

 protected:
  virtual void initScenes();
  void sceneOrder() override;

 private:
  void readFile(const std::string& name);

  bool isInSceneOnTop = true;
  std::string inSceneFile, outSceneFile;
  nlohmann::json inSceneActions, outSceneActions;
  bool dialogsMoved_ = false;
};

}  // namespace zorva
