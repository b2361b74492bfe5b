#pragma once
// The application object: the engine's application delegate, made once by the native entry point
// (engine_android_main, declared by the engine) and kept until the process ends. Its hooks run on
// the GL thread.
#include <vector>

#include "engine/math/geometry.h"
#include "engine/platform/application.h"
#include "engine/platform/device.h"

class AppDelegate : public engine::Application {
 public:
  // The design size for a frame: the frame's aspect ratio kept, at least 750 wide and 1334 high.
  static engine::Size designResolutionFor(const engine::Size& frameSize);
  // The languages the game offers, in the language chooser's order.
  static const std::vector<engine::LanguageType>& offeredLanguages();

  // 8 bits of each colour and of alpha, 24 of depth, 8 of stencil, no multisampling.
  void initContextAttributes() override;
  // Starts analytics, the trackers and the strings, fixes the design resolution and runs the
  // home scene; always true.
  bool onLaunch() override;
  void onEnterBackground() override;
  void onEnterForeground() override;
};
