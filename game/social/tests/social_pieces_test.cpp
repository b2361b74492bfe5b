// The small social pieces: the user record's display name, local notifications kept out of the
// night, and the cross-promotion board and product table read from the deployment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "app/launch/game_hooks.h"
#include "engine/base/log.h"
#include "engine/test/harness.h"
#include "engine/test/source_dir.h"
#include "engine/scene/scene.h"
#include "framework/services/config/deployment.h"
#include "framework/services/tests/test_support.h"
#include "framework/ui/dialog/factories.h"
#include "game/social/account_store.h"
#include "game/social/more_game.h"
#include "game/social/push_manager.h"
#include "game/social/user.h"
#include "host/desktop_env.h"
#include "host/java_registry.h"
#include "platform/mellix/mellix.h"

namespace {

using engine::java::JavaRegistry;
using engine::java::JValue;
using nlohmann::json;

class SocialPiecesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(false);
    installGameHooks();
    engine::java::installDesktopEnv().reset();
    java().clear();
    java().clearCalls();
    for (const char* method : {"openLink"})
      java().define(mellix::kJavaClass, method, "(Ljava/lang/String;)V", [this](const auto& args) {
        opened.push_back(std::get<std::string>(args[0]));
        return JValue{};
      });
  }
  void TearDown() override {
    java().clear();
    engine::logcap::setEcho(true);
  }
  static JavaRegistry& java() { return JavaRegistry::instance(); }

  engine::test::Harness h{[] {
    engine::test::HarnessConfig c;
    c.assetRoots = {engine::test::assetsDir()};
    return c;
  }()};
  std::vector<std::string> opened;
};

TEST_F(SocialPiecesTest, AUserWithoutANameIsAGuestNumberedFromItsId) {
  const std::pair<json, std::string> cases[] = {
      {json{{"id", 7}, {"name", "  Ann \t\n"}}, "Ann"},
      {json{{"id", 7}, {"name", ""}}, "GUEST007"},
      {json{{"id", 12345}}, "GUEST12345"},
      {json{{"id", 3}, {"name", 42}, {"avatar", 1}}, "GUEST003"},
  };
  for (const auto& [record, shown] : cases) {
    User user;
    from_json(record, user);
    EXPECT_EQ(user.getDisplayName(), shown) << record.dump();
  }
  User nobody;
  EXPECT_FALSE(nobody.copyFromAccount()) << "no account record yet";
  EXPECT_TRUE(nobody.isMe()) << "id 0 is the player while there is no record";
}

TEST_F(SocialPiecesTest, ANotificationDueInTheNightWaitsUntilEight) {
  setenv("TZ", "UTC", 1);
  tzset();
  const long long midnight = 1700006400;  // 2023-11-15 00:00 UTC
  const std::pair<long long, int> cases[] = {
      {midnight + 7 * 3600 + 59 * 60, 3600},       // 07:59 -> 08:59
      {midnight + 8 * 3600, 0},                    // 08:00 stays
      {midnight + 3 * 3600 + 45 * 60, 5 * 3600},   // 03:45 -> 08:45
      {midnight + 23 * 3600, 0},
  };
  for (const auto& [fire, added] : cases)
    EXPECT_EQ(PushManager::delayOutOfTheNight(fire - 600, 600.f), 600 + added) << fire;
}

TEST_F(SocialPiecesTest, TheBoardOpensEachGamesLinkAndReportsTheTap) {
  ASSERT_TRUE(zorva::loadDeployment());
  svc_test::EventRecorder events;
  auto* board = zorva::make<MoreGameBoard>(nullptr);
  ASSERT_NE(board, nullptr);
  auto* scene = engine::Scene::create();
  scene->addChild(board);
  board->setPosition(375, 667);
  h.runScene(scene);
  ASSERT_TRUE(h.tapByName("btn_game_2"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], kMoreGameLinks().at(2));
  ASSERT_FALSE(events.named("More_game_board_click_game2").empty());
  EXPECT_EQ(kMoreGameButtons().size(), 6u);
}

TEST_F(SocialPiecesTest, ProductLinksCarryTheirReferrer) {
  ASSERT_TRUE(zorva::loadDeployment());
  ASSERT_EQ(kMoreGameProducts().size(), 8u);
  const Product& p = kMoreGameProducts().at(3);
  EXPECT_EQ(getMoreGameProductUrl(3, "home"),
            "https://play.google.com/store/apps/details?id=" + p.packageId + "&referrer=utm_source%3D" +
                p.referrerSource + "%26utm_medium%3D" + p.referrerMedium + "%26utm_campaign%3Dhome");
  EXPECT_EQ(getMoreGameProductUrl(99, "home"), "");
  EXPECT_EQ(getProductPackageName(99), "");
  EXPECT_EQ(getFbInfoByPackageName(p.packageId), p.urlScheme);
  EXPECT_EQ(getFbInfoByPackageName("com.nobody"), "");
}

}  // namespace
