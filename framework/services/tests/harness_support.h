#pragma once
// The fixture of the services tests that need the engine: a harness over the repository's
// assets, a quiet captured log, the language state of a fresh process, and a Java side that
// defines nothing until a test defines the methods it needs (every bridge call then answers its
// zero value, as for an app without that method).
#include <zip.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/test/harness.h"
#include "engine/test/java_env.h"
#include "engine/test/source_dir.h"
#include "framework/services/i18n/localization.h"
#include "host/desktop_env.h"
#include "host/java_registry.h"
#include "platform/mellix/mellix.h"

namespace svc_test {

using engine::test::assetsDir;

class HarnessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::test::HarnessConfig config;
    config.assetRoots = {assetsDir()};
    config.locale = locale.first;
    config.fullLocale = locale.second;
    harness = std::make_unique<engine::test::Harness>(config);
    engine::logcap::setEcho(false);
    javaEnv.install();
    zorva::resetLocalization();
  }
  void TearDown() override {
    javaEnv.expectClean();
    java().clear();
    harness.reset();
    engine::logcap::setEcho(true);
  }

  engine::test::Harness& h() { return *harness; }
  static engine::java::JavaRegistry& java() { return engine::java::JavaRegistry::instance(); }
  // Defines a text query of the app's main Java class ("()Ljava/lang/String;").
  static void javaText(const std::string& method, const std::string& answer) {
    java().define(mellix::kJavaClass, method, "()Ljava/lang/String;",
                  [answer](const auto&) { return engine::java::JValue{answer}; });
  }
  std::string writable(const std::string& name) const { return harness->writablePath(name); }

  // The device locale the harness starts with; set before SetUp runs.
  std::pair<std::string, std::string> locale{"en", "en_US"};
  std::unique_ptr<engine::test::Harness> harness;
  engine::test::JavaEnv javaEnv;
};

struct ZipEntry {
  std::string name;
  std::string bytes;
};

// Writes an archive with minizip's writer, every entry deflated.
inline void writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zf, nullptr);
  for (const auto& e : entries) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip64(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zf, e.bytes.data(), static_cast<unsigned>(e.bytes.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

inline std::string msgpack(const nlohmann::json& value) {
  const std::vector<uint8_t> bytes = nlohmann::json::to_msgpack(value);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace svc_test
