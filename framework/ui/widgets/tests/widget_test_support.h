#pragma once
// The fixture of the widget tests: a harness with a running empty scene and a quiet log.
#include <memory>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"
#include "framework/ui/tests/click_sound_support.h"

namespace widgets_test {

class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness = std::make_unique<engine::test::Harness>(config);
    engine::logcap::setEcho(false);
    ui_test::installClickSound();
    harness->runScene(engine::Scene::create());
  }
  void TearDown() override {
    harness.reset();
    engine::logcap::setEcho(true);
  }

  engine::test::Harness& h() { return *harness; }
  engine::Scene* scene() { return harness->runningScene(); }

  // Set before SetUp runs.
  engine::test::HarnessConfig config;
  std::unique_ptr<engine::test::Harness> harness;
};

}  // namespace widgets_test
