#include "engine/platform/application.h"

namespace engine {

namespace {
Application* g_application = nullptr;
}

Application::Application() { g_application = this; }

Application::~Application() {
  if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

}  // namespace engine

namespace engine {

LanguageType Application::deviceLanguage() const {
  return deviceLanguageFromLocale(Device::languageCode(), Device::fullLocale());
}

std::string Application::deviceLanguageCode() const { return Device::languageCode().substr(0, 2); }

}  // namespace engine
