#pragma once
#include <string>

#include "engine/platform/device.h"
// The application delegate: the game's application object derives from it and the glue calls
// its four hooks on the GL thread. The game owns the object; the newest one is the instance.
namespace engine {

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  static Application* getInstance();

  // Before the GL surface is made: the place to set the GL view's context attributes.
  virtual void initContextAttributes() {}
  // Once the GL view may exist; answers whether launching went well.
  virtual bool onLaunch() = 0;
  virtual void onEnterBackground() = 0;
  virtual void onEnterForeground() = 0;

  // The device's language, mapped from its locale.
  LanguageType deviceLanguage() const;
  // The first two letters of the device's language code.
  std::string deviceLanguageCode() const;
};

}  // namespace engine
