#pragma once
// The desktop form of the glue that the platform uses to drive the engine: start the
// application, send it to the background and back, and run frames.
#include <functional>

#include "engine/math/geometry.h"

namespace engine::glue {

struct GlueConfig {
  Size frameSize = {750, 1334};
  // Makes a view before launching (the platform already has a surface); otherwise the
  // application creates its own view from the frame size.
  bool createGLView = false;
  // The native entry point that creates the application object; may be empty when the object
  // already exists.
  std::function<void()> entryPoint;
};

// Entry point, then initContextAttributes, then onLaunch; answers onLaunch's result, and false
// when no application object exists.
bool start(const GlueConfig& config);
void pause();   // the application goes to the background
void resume();  // and back to the foreground
// One frame of dt; answers false once the director has ended.
bool step(float dt);

}  // namespace engine::glue
