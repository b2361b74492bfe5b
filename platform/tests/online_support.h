#pragma once
// The fixture of the tests that talk to the game's API: a harness with its loopback server as the
// API base, the database folder in the harness's writable folder, the desktop Java side with a
// known app version, and the account file holding a token when the test wants one.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/launch/game_hooks.h"
#include "engine/base/log.h"
#include "engine/test/harness.h"
#include "framework/services/config/deployment.h"
#include "framework/services/db/base_db_helper.h"
#include "game/social/account_store.h"
#include "host/desktop_env.h"
#include "host/desktop_java_side.h"

namespace online_test {

constexpr const char* kAppVersion = "2.3.4";
constexpr const char* kToken = "tok-secret-77";

inline std::string bytesOf(const nlohmann::json& value) {
  const std::vector<uint8_t> bytes = nlohmann::json::to_msgpack(value);
  return std::string(bytes.begin(), bytes.end());
}

class OnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::logcap::setEcho(false);
    installGameHooks();
    zorva::deployment().baseUrl = h.http().baseUrl() + "/api/";
    zorva::BaseDbHelper::setFolder(h.writableDir());
    engine::java::installDesktopEnv();
    engine::java::DesktopJavaConfig config = engine::java::DesktopJavaConfig::standard();
    config.version = kAppVersion;
    engine::java::DesktopJavaSide(config).install();
  }
  void TearDown() override {
    h.settle();
    engine::java::DesktopEnv::instance().reset();
    engine::logcap::setEcho(true);
  }

  // Stores an account with this token, as an earlier registration would have.
  void signIn(const std::string& token = kToken) {
    writeFile("guid", bytesOf({{"token", token}, {"id", 7}, {"type", 0}}));
    AccountStore::shared()->loadData();
  }

  void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(h.writablePath(name), std::ios::binary) << bytes;
  }
  std::string readFile(const std::string& name) {
    std::ifstream in(h.writablePath(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  bool exists(const std::string& name) { return h.files().fileExists(h.writablePath(name)); }

  std::vector<engine::test::Request> requestsTo(const std::string& path) {
    std::vector<engine::test::Request> out;
    for (const auto& r : h.http().requests())
      if (r.path() == path) out.push_back(r);
    return out;
  }

  engine::test::Harness h;
};

}  // namespace online_test
