#include "engine/platform/glue.h"

#include "engine/base/log.h"
#include "engine/platform/application.h"
#include "engine/platform/gl_view.h"
#include "engine/scene/director.h"

namespace engine::glue {

bool start(const GlueConfig& config) {
  GLView::setDefaultFrameSize(config.frameSize);
  if (config.entryPoint) config.entryPoint();
  Application* app = Application::getInstance();
  if (!app) {
    log("[glue] no application object; nothing to launch");
    return false;
  }
  app->initContextAttributes();
  Director* director = Director::getInstance();
  if (config.createGLView && !director->getView()) director->setView(GLView::create("glue"));
  return app->onLaunch();
}

void pause() {
  if (Application* app = Application::getInstance()) app->onEnterBackground();
}

void resume() {
  if (Application* app = Application::getInstance()) app->onEnterForeground();
}

bool step(float dt) {
  Director* director = Director::getInstance();
  director->runFrame(dt);
  return !director->isEnded();
}

}  // namespace engine::glue
