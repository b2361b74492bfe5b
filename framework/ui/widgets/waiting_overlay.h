#pragma once
// The modal waiting overlay shown while the game waits for the platform or the network. At most
// one is found in a scene: it blocks every touch and the back key, dims the screen, shows its
// text after a delay and fades out when dismissed.
//
// Main thread only.
#include <string>

#include "engine/render/color_layer.h"

namespace zorva::exp {

class LoadingLayer : public engine::ColorLayer {
 public:
  // The name under which the shown overlay is found in its scene, and its local z order there.
  static constexpr const char* kNodeName = "_mellix_loading";
  static constexpr int kLocalZ = 1001;
  // The tag of the content's delayed fade-in.
  static constexpr int kContentActionTag = 9998;
  // A dismissed overlay fades out under this name, so a new one can be shown meanwhile.
  static constexpr const char* kClosingName = "_mellix_loading_closing";

  // Shows the overlay on the running scene, or on the incoming scene of a running transition, so
  // that it survives the transition. Nothing happens without a scene or when one is already
  // shown there (the shown one keeps its text and delay).
  static void show(const std::string& text, float delay);
  static void show(float delay);
  // Fades out and removes the overlay of that scene, if any.
  static void dismiss();
  // The layout of the content of overlays made afterwards.
  static void setContentLayout(const std::string& file);

  // Dim black layer fading in over 0.2 s, touch shield, and the content from the layout with
  // `text` in its "label_desc" label, faded in over 0.2 s after `delay` seconds. Without its
  // layout the overlay still dims and blocks.
  bool init(const std::string& text, float delay);
  // Fades this overlay out over 0.2 s, then removes it.
  void dismissSelf();

  std::string typeName() const override { return "LoadingLayer"; }
  engine::Node* getContent() const { return content_; }

 private:
  engine::Node* content_ = nullptr;  // a child, held by the node tree
};

}  // namespace zorva::exp
