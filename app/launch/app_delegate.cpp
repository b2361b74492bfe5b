#include "app/launch/app_delegate.h"

#include <cmath>
#include <memory>

#include "app/launch/game_hooks.h"
#include "app/launch/splash_scene.h"
#include "app/sounds.h"
#include "engine/base/log.h"
#include "engine/jni/jni_types.h"
#include "engine/platform/device.h"
#include "engine/platform/file_system.h"
#include "engine/platform/gl_view.h"
#include "engine/scene/director.h"
#include "framework/services/config/deployment.h"
#include "framework/services/db/base_db_helper.h"
#include "framework/services/i18n/localization.h"
#include "game/social/ad_manager.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"
#include "platform/user_time_tracker.h"

namespace {

constexpr float kDesignWidth = 750;
constexpr float kDesignHeight = 1334;
// 750 / 1334 in single precision: below it a phone is taller than the design area.
constexpr float kAspectThreshold = 0.5622189f;
constexpr const char* kViewName = "Crodmere";

// The application object lives as long as the process; there is no other shutdown step.
std::unique_ptr<AppDelegate>& owner() {
  static std::unique_ptr<AppDelegate> app;
  return app;
}

}  // namespace

extern "C" JNIEXPORT void engine_android_main(JNIEnv*) {
  engine::androidLog(engine::kLogDebug, "main", "%s", __func__);
  owner() = std::make_unique<AppDelegate>();
}

engine::Size AppDelegate::designResolutionFor(const engine::Size& frameSize) {
  const float r = frameSize.width / frameSize.height;
  // A frame without area (or one the ratio cannot be taken of) would give no design area at all.
  if (!(frameSize.width > 0 && frameSize.height > 0) || !std::isfinite(r) || r <= 0) {
    engine::log("[App] frame %gx%g has no usable aspect ratio; the reference design size is used",
                static_cast<double>(frameSize.width), static_cast<double>(frameSize.height));
    return {kDesignWidth, kDesignHeight};
  }
  if (r < kAspectThreshold) return {kDesignWidth, kDesignWidth / r};
  return {kDesignHeight * r, kDesignHeight};
}

void AppDelegate::initContextAttributes() {
  engine::GLView::setContextAttributes({8, 8, 8, 8, 24, 8, 0});
}

const std::vector<engine::LanguageType>& AppDelegate::offeredLanguages() {
  using L = engine::LanguageType;
  static const std::vector<L> langs = {L::English, L::Japanese, L::Korean,  L::Portuguese,
                                       L::French,  L::German,   L::Spanish, L::Russian,
                                       L::Chinese, L::ChineseTraditional, L::Italian, L::Dutch};
  return langs;
}

bool AppDelegate::onLaunch() {
  // The seams go in before anything can reach them; the deployment's addresses and attribution
  // tokens before the first event or request.
  installGameHooks();
  zorva::loadDeployment();

  engine::FileSystem::getInstance()->setMissingFilePopups(false);
  // The game's databases live in the writable folder; nothing opens one before this line.
  zorva::BaseDbHelper::setFolder(engine::FileSystem::getInstance()->writableFolder());
  Stats::onAppLaunch();
  UserTimeTracker::onAppLaunch();
  zorva::setSupportedLangs(offeredLanguages());
  zorva::loadStrings();
  // The engine reads a language it does not know as English; say so, since nothing else will.
  const std::string deviceCode = engine::Device::languageCode();
  if (deviceCode.rfind("en", 0) != 0 &&
      engine::deviceLanguageFromLocale(deviceCode, engine::Device::fullLocale()) == engine::LanguageType::English)
    engine::log("[App] the device language \"%s\" is not known; the game's texts are in English", deviceCode.c_str());

  engine::Director* director = engine::Director::getInstance();
  engine::GLView* view = director->getView();
  if (!view) {
    view = engine::GLView::create(kViewName);
    director->setView(view);
  }
  const engine::Size design = designResolutionFor(view->getFrameSize());
  view->setDesignResolution(design.width, design.height, engine::ResolutionPolicy::ShowAll);

  auto* scene = new SplashScene();
  if (scene->init(static_cast<zorva::SceneState*>(nullptr))) {
    scene->autorelease();
  } else {
    delete scene;
    scene = nullptr;
  }
  if (scene) director->runWithScene(scene);

  Sounds::preloadEffects();
  Sounds::playBackgroundMusic();
  Stats::onEvent("Ad_network_status", nlohmann::json{{"st", mellix::getNetworkStatus()}});
  return true;
}

void AppDelegate::onEnterBackground() {
  engine::Director::getInstance()->stopAnimation();
  AdManager::shared()->onBackground();
  Sounds::applicationDidEnterBackground();
  Stats::onAppEnterBackground();
  UserTimeTracker::onAppEnterBackground();
}

void AppDelegate::onEnterForeground() {
  engine::Director::getInstance()->startAnimation();
  AdManager::shared()->onForeground();
  Sounds::applicationWillEnterForeground();
  Stats::onAppEnterForeground();
  UserTimeTracker::onAppEnterForeground();
}
