#pragma once
// The fixture of the dialog tests: the whole game's hooks over the repository's assets, a fresh
// writable folder that holds the item store, a clean Java side, a quiet captured log, and a
// running scene to open popups on.
#include <string>

#include <gtest/gtest.h>

#include "app/launch/game_hooks.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "engine/test/java_env.h"
#include "engine/test/source_dir.h"
#include "framework/services/db/base_db_helper.h"
#include "framework/services/i18n/localization.h"

namespace dialogs_test {

inline engine::test::HarnessConfig assetsConfig() {
  engine::test::HarnessConfig config;
  config.assetRoots = {engine::test::assetsDir()};
  return config;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installGameHooks();
    engine::logcap::setEcho(false);
    engine::logcap::clear();
    java.install();
    zorva::resetLocalization();
    zorva::BaseDbHelper::setFolder(h.writableDir());
    scene = engine::Scene::create();
    h.runScene(scene);
  }
  void TearDown() override {
    java.expectClean();
    engine::logcap::setEcho(true);
  }

  static bool logged(const std::string& part) { return engine::logcap::contains(part); }

  engine::test::Harness h{assetsConfig()};
  engine::test::JavaEnv java;
  engine::Scene* scene = nullptr;
};

}  // namespace dialogs_test
