#pragma once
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
};

}  // namespace engine
