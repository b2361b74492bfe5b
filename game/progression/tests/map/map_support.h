#pragma once
// The fixture of the chapter map's screen tests: the whole game's hooks over the repository's
// assets, a fresh writable folder holding the item store and the progress, the desktop Java side
// with its ad layer, recorded analytics (the services tests' recorder) and a map host whose home scene and prompts are counted.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/launch/game_hooks.h"
#include "app/launch/tests/desktop_ads.h"
#include "app/settings.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/test/harness.h"
#include "engine/test/java_env.h"
#include "engine/test/source_dir.h"
#include "framework/services/db/base_db_helper.h"
#include "framework/services/db/user_property.h"
#include "framework/services/i18n/localization.h"
#include "framework/services/tests/test_support.h"
#include "framework/ui/dialog/factories.h"
#include "game/play/user_data.h"
#include "game/play/world_data.h"
#include "game/progression/coin_manager.h"
#include "game/progression/jigsaw_scene.h"
#include "game/progression/jigsaw_view.h"
#include "game/progression/map_host.h"
#include "host/desktop_java_side.h"

namespace map_test {

class MapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installGameHooks();
    engine::logcap::setEcho(getenv("Q_ECHO") != nullptr);
    engine::logcap::clear();
    java.install();
    engine::java::DesktopJavaSide().install();
    ads.install();
    zorva::resetLocalization();
    zorva::BaseDbHelper::setFolder(h.writableDir());
    h.files().setSearchPaths({engine::test::assetsDir()});
    MapHost host;
    host.makeHomeScene = [this]() -> engine::Scene* {
      ++homes;
      return engine::Scene::create();
    };
    host.signInReady = [this] { return signInDue; };
    host.showSignIn = [this]() -> engine::Node* {
      prompts.push_back("sign_in");
      return nullptr;
    };
    host.showRateUs = [this](std::function<void(int)> result) -> engine::Node* {
      prompts.push_back("rate_us");
      if (rateResult) result(*rateResult);
      return nullptr;
    };
    maphost::install(host);
    // The desktop's remote thresholds make rate us due from 5 levels on; most cases want it off.
    Settings::set(Settings::kRateUsClicked, true);
  }
  void TearDown() override {
    maphost::install(MapHost());
    engine::logcap::setEcho(true);
  }

  static void progressTo(int finished) {
    Settings::set(Settings::kTotalFinished, finished);
    UserData::shared()->loadData();
  }
  static void pending(bool piece) {
    CoinManager::shared()->clearJigsaw();
    if (piece) CoinManager::shared()->add(kJigsaw, 1, kWayNone);
  }

  // The map entered as the level-complete dialog enters it (a plain scene before it).
  JigsawScene* openMap() {
    h.runScene(engine::Scene::create());
    JigsawScene* map = zorva::create<JigsawScene>(static_cast<zorva::SceneState*>(nullptr));
    if (!map) return nullptr;
    h.runScene(map);
    h.step(2);
    return map;
  }

  static JigsawView* page(JigsawScene* map, int i) {
    auto* v = dynamic_cast<JigsawView*>(map->getPager()->getItem(i));
    if (v && !v->filled) v->onPageVisible();
    return v;
  }
  static void showPage(JigsawScene* map, int i) {
    map->getPager()->setCurrentPageIndex(i);
    page(map, i);
    map->onPageChanged();
  }

  template <class T>
  T* find() const {
    engine::Scene* s = engine::Director::getInstance()->getRunningScene();
    if (!s) return nullptr;
    if (s->isTransition()) s = s->getInScene();
    for (engine::Node* n : h.findAll([](engine::Node* n) { return dynamic_cast<T*>(n) != nullptr; }, s))
      return static_cast<T*>(n);
    return nullptr;
  }

  size_t events(const std::string& name) const { return analytics.named(name).size(); }
  nlohmann::json lastEvent(const std::string& name) const {
    const auto found = analytics.named(name);
    return found.empty() ? nlohmann::json() : found.back().params;
  }

  int storedCoins() const {
    zorva::UserProperty reopened;
    return CoinManager(&reopened).getCoins();
  }
  int storedCount(VirtualItemType type) const {
    zorva::UserProperty reopened;
    return CoinManager(&reopened).getCount(type);
  }

  engine::test::Harness h;
  engine::test::JavaEnv java;
  engine::java::DesktopAds ads{gameAdNatives()};
  svc_test::EventRecorder analytics;
  int homes = 0;
  bool signInDue = false;
  std::optional<int> rateResult;
  std::vector<std::string> prompts;
};

}  // namespace map_test
