// Analytics reach the Java side through the bridge when no other receiver is installed.
#include <gtest/gtest.h>

#include "host/desktop_env.h"
#include "host/java_registry.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"

using engine::java::JValue;

TEST(StatsToJava, EventsAndUserPropertiesArriveWithTheCommonParameters) {
  engine::java::installDesktopEnv();
  auto& reg = engine::java::JavaRegistry::instance();
  reg.clear();
  reg.clearCalls();
  std::vector<std::vector<JValue>> events;
  reg.define(mellix::kJavaClass, "onFirebaseEvent", "(Ljava/lang/String;Ljava/lang/String;)V",
             [&](const auto& args) { events.push_back(args); return JValue{}; });
  reg.define(mellix::kJavaClass, "setFirebaseUserProperty", "(Ljava/lang/String;Ljava/lang/String;)V",
             [&](const auto& args) { events.push_back(args); return JValue{}; });

  Stats::addCommonParameters({{"lv", 3}});
  // An event the own event service does not keep, so the test stays with the Java side.
  Stats::onEvent("Coin_get", {{"mode", "flip"}});
  Stats::setUserProperty("vip", std::string("yes"));

  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(std::get<std::string>(events[0][0]), "Coin_get");
  const auto sent = nlohmann::json::parse(std::get<std::string>(events[0][1]));
  EXPECT_EQ(sent.value("mode", ""), "flip");
  EXPECT_EQ(sent.value("lv", 0), 3);
  EXPECT_EQ(std::get<std::string>(events[1][0]), "vip");
  EXPECT_EQ(std::get<std::string>(events[1][1]), "yes");
  engine::java::DesktopEnv::instance().reset();
}
