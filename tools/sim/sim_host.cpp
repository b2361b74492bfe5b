/*
 * Sets up the desktop Java environment with its scripted ads, and formats scene names and held
 * items for the sim's output. The host owns the ads layer, which is built after the environment
 * and the Java side are installed.
 */
#include "tools/sim/sim_host.h"

#include "app/launch/tests/desktop_ads.h"
#include "engine/scene/scene.h"
#include "game/progression/coin_manager.h"
#include "host/desktop_env.h"
#include "host/desktop_java_side.h"

SimHost::SimHost(const engine::java::AdScript& ads) {
  engine::java::installDesktopEnv();
  engine::java::DesktopJavaSide().install();
  ads_ = std::make_unique<engine::java::DesktopAds>(gameAdNatives());
  ads_->install();
  ads_->setDefault(ads);
}

SimHost::~SimHost() = default;

// The scene must not be null, as it is dereferenced at once.
std::string simSceneName(engine::Scene* scene) {
  return scene->typeName() == "Scene" ? scene->getName() : scene->typeName();
}

std::string heldItems() {
  CoinManager* items = CoinManager::shared();
  return "coins " + std::to_string(items->getCoins()) + ", change " + std::to_string(items->getCount(kChange)) +
         ", hints " + std::to_string(items->getCount(kHints)) + ", refresh " +
         std::to_string(items->getCount(kRefresh)) + ", wand " + std::to_string(items->getCount(kWand));
}
