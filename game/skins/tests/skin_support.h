#pragma once
// The skins tests run over the repository's assets with a fresh engine; the skin manager of a
// test process is made by the first case step that asks for it, after the settings it should
// find are stored.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/launch/game_hooks.h"
#include "engine/base/log.h"
#include "engine/test/harness.h"
#include "engine/test/source_dir.h"

namespace skins_test {

using engine::test::assetsDir;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::test::HarnessConfig config;
    config.assetRoots = {assetsDir()};
    harness = std::make_unique<engine::test::Harness>(config);
    engine::logcap::setEcho(false);
    installGameHooks();
  }
  void TearDown() override {
    harness.reset();
    engine::logcap::setEcho(true);
  }

  engine::test::Harness& h() { return *harness; }

  std::unique_ptr<engine::test::Harness> harness;
};

}  // namespace skins_test
