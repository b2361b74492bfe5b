#include <gtest/gtest.h>

#include "engine/test/java_env.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/jni/jni_helper.h"
#include "host/desktop_env.h"
#include "host/desktop_java_side.h"
#include "host/java_registry.h"
#include "zip_writer.h"

using namespace engine;
using namespace engine::java;
using engine::jni::Helper;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kText = "()Ljava/lang/String;";

class DesktopJava : public engine::test::JavaEnvTest {
 protected:
  void SetUp() override {
    JavaEnvTest::SetUp();
    dir_ = fs::temp_directory_path() / ("desktop_java_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    JavaEnvTest::TearDown();
  }
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  static Data zipEntry(const std::string& zip, const std::string& entry) {
    return Helper::callStatic<Data>(kMellixClass, "readZipEntry", zip, entry);
  }

  fs::path dir_;
};

}  // namespace

TEST_F(DesktopJava, TheStandardAnswersComeFromTheAssetFile) {
  DesktopJavaSide().install();
  EXPECT_TRUE(logcap::lines().empty()) << logcap::lines().front().text;
  EXPECT_EQ(Helper::callStatic<std::string>(kMellixClass, "getNetworkStatus"), "wifi");
  EXPECT_EQ(Helper::callStatic<std::string>(kMellixClass, "getPackage"), "com.vorqane.mellix");
  EXPECT_EQ(Helper::callStatic<std::string>(kMellixClass, "getVersion"), "1.0.0");
  // The memory flip mode is not offered unless a run turns its switch on.
  EXPECT_EQ(Helper::callStatic<int>(kMellixClass, "getIntConfig", "flip_open_switch"), 0);
  EXPECT_EQ(Helper::callStatic<int>(kMellixClass, "getIntConfig", "play_question_switch"), 1);
  EXPECT_EQ(Helper::callStatic<int>(kMellixClass, "getIntConfig", "no_such_key"), 0);
  EXPECT_EQ(Helper::callStatic<std::string>(kMellixClass, "getStringConfig", "rate_interval"), "5,20,50,100");
  EXPECT_EQ(Helper::callStatic<std::string>(kMellixClass, "getStringConfig", "no_such_key"), "");
  EXPECT_EQ(Helper::callStatic<std::vector<int>>(jni::kEngineHelperClass, "getSafeInsets"), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_FALSE(Helper::callStatic<bool>(kMellixAdsClass, "isAdReady", 6)) << "no ad is ever ready on the desktop";
  EXPECT_FALSE(Helper::callStatic<bool>(kMellixAdsClass, "isSubjectToGDPR"));
  EXPECT_EQ(Helper::callStatic<double>(kMellixAdsClass, "getAdLTV"), 0.0);
  EXPECT_TRUE(zipEntry("data/folders.bin", "p0").isNull()) << "no package by default";
  EXPECT_TRUE(logcap::lines().empty()) << logcap::lines().front().text;
}

TEST_F(DesktopJava, AnswersFollowTheConfigAndATestCanOverrideThem) {
  DesktopJavaConfig config = DesktopJavaConfig::standard();
  config.networkStatus = "offline";
  config.intConfig["play_question_switch"] = 0;
  config.safeInsets = {80, 0, 0, 120};
  config.readyAdUnits = {6, 10};
  config.adTop30Count = 3;
  DesktopJavaSide(config).install();
  EXPECT_EQ(Helper::callStatic<std::string>(kMellixClass, "getNetworkStatus"), "offline");
  EXPECT_EQ(Helper::callStatic<int>(kMellixClass, "getIntConfig", "play_question_switch"), 0);
  EXPECT_EQ(Helper::callStatic<std::vector<int>>(jni::kEngineHelperClass, "getSafeInsets"), (std::vector<int>{80, 0, 0, 120}));
  EXPECT_TRUE(Helper::callStatic<bool>(kMellixAdsClass, "isAdReady", 10));
  EXPECT_FALSE(Helper::callStatic<bool>(kMellixAdsClass, "isAdReady", 7));
  EXPECT_EQ(Helper::callStatic<int>(kMellixAdsClass, "getAdTop30Count"), 3);

  reg().define(kMellixClass, "getModel", kText, [](auto&) { return JValue{"Tablet"s}; });
  reg().remove(kMellixClass, "getCountry", kText);
  EXPECT_EQ(Helper::callStatic<std::string>(kMellixClass, "getModel"), "Tablet");
  EXPECT_EQ(Helper::callStatic<std::string>(kMellixClass, "getCountry"), "");

  // Flows that would leave the app only show in the call record.
  reg().clearCalls();
  Helper::callStatic<void>(kMellixClass, "openLink", "https://example.com/terms");
  Helper::callStatic<void>(kMellixAdsClass, "showAd", 6, "rv_revive");
  const auto calls = reg().calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[0].found);
  EXPECT_EQ(calls[0].args, (std::vector<JValue>{"https://example.com/terms"s}));
  EXPECT_EQ(calls[1].method, "showAd");
  EXPECT_EQ(calls[1].args, (std::vector<JValue>{int32_t{6}, "rv_revive"s}));
}

TEST_F(DesktopJava, ConfigKeysOfTheWrongTypeAreLoggedAndSkipped) {
  const auto config = DesktopJavaConfig::fromJson(nlohmann::json::parse(R"({
    "version": 3, "model": "M", "longPressTimeout": 3000000000, "scaledTouchSlop": "8",
    "intConfig": {"a": "x", "b": 2}, "stringConfig": [], "safeInsets": [1, 2, 3],
    "ads": {"readyUnits": [6, "7", 8], "ltv": 1.5}, "unknown": {}
  })"));
  EXPECT_EQ(config.version, "");
  EXPECT_EQ(config.model, "M");
  EXPECT_EQ(config.longPressTimeout, 0);
  EXPECT_EQ(config.scaledTouchSlop, 0.0f);
  EXPECT_EQ(config.intConfig, (std::map<std::string, int32_t>{{"b", 2}}));
  EXPECT_TRUE(config.stringConfig.empty());
  EXPECT_EQ(config.safeInsets, (std::array<int32_t, 4>{}));
  EXPECT_EQ(config.readyAdUnits, (std::set<int32_t>{6, 8}));
  EXPECT_EQ(config.adLtv, 1.5);
  for (const char* key : {"\"version\"", "\"longPressTimeout\"", "\"scaledTouchSlop\"", "\"intConfig.a\"",
                          "\"stringConfig\"", "\"safeInsets\"", "\"readyUnits\""})
    EXPECT_TRUE(logcap::contains(key)) << key;

  EXPECT_EQ(DesktopJavaConfig::fromJson(nlohmann::json::array()).networkStatus, "");
}

TEST_F(DesktopJava, AnUnreadableConfigFileGivesEmptyAnswers) {
  EXPECT_EQ(DesktopJavaConfig::fromFile((dir_ / "missing.json").string()).packageName, "");
  EXPECT_TRUE(logcap::contains("cannot read"));
  EXPECT_EQ(DesktopJavaConfig::fromFile(write("bad.json", "{\"package\": \"x\",")).packageName, "");
  EXPECT_TRUE(logcap::contains("is not valid JSON"));
  EXPECT_EQ(DesktopJavaConfig::fromFile(write("good.json", "{\"package\": \"x\"}")).packageName, "x");
}

TEST_F(DesktopJava, ZipEntriesAreReadFromThePackageFolder) {
  std::string big(100000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 13 % 256);
  fs::create_directories(dir_ / "data");
  ASSERT_TRUE(test::writeZip((dir_ / "data/pkg_3.bin").string(), {{"p0", big}, {"sub/p1", "\x00\x01"s}}));
  DesktopJavaConfig config;
  config.packageRoot = dir_.string();
  DesktopJavaSide(config).install();

  EXPECT_EQ(zipEntry("data/pkg_3.bin", "p0").text(), big);
  EXPECT_EQ(zipEntry("data/pkg_3.bin", "sub/p1").text(), "\x00\x01"s);
  EXPECT_TRUE(zipEntry("data/pkg_3.bin", "P0").isNull()) << "entry names are case-sensitive";
  EXPECT_TRUE(zipEntry("data/pkg_3.bin", "missing").isNull());
  EXPECT_TRUE(zipEntry("data/none.bin", "p0").isNull());
  write("not_a_zip.bin", "plain text");
  EXPECT_TRUE(zipEntry("not_a_zip.bin", "p0").isNull());
  EXPECT_TRUE(logcap::lines().empty()) << logcap::lines().front().text;

  // Paths that would leave the package are refused.
  for (const std::string& zip : {"../pkg_3.bin"s, "data/../../x.zip"s, "/etc/passwd"s, "data\\pkg_3.bin"s, "./data/pkg_3.bin"s, ""s}) {
    logcap::clear();
    EXPECT_TRUE(zipEntry(zip, "p0").isNull()) << zip;
    EXPECT_TRUE(logcap::contains("refuses")) << zip;
  }
}

TEST_F(DesktopJava, ADamagedZipEntryReadsAsMissing) {
  const std::string text(5000, 'z');
  const fs::path zip = dir_ / "damaged.bin";
  ASSERT_TRUE(test::writeZip(zip.string(), {{"p0", text}}));
  {
    // Overwrite a few bytes inside the first entry's compressed data, which follows its local
    // header (30 bytes, then the name and the extra field).
    std::fstream f(zip, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char lengths[4];
    f.seekg(26);
    f.read(reinterpret_cast<char*>(lengths), 4);
    const int dataStart = 30 + (lengths[0] | lengths[1] << 8) + (lengths[2] | lengths[3] << 8);
    f.seekp(dataStart + 4);
    f.write("\x5A\xA5\x5A\xA5", 4);
  }
  DesktopJavaConfig config;
  config.packageRoot = dir_.string();
  DesktopJavaSide(config).install();
  EXPECT_TRUE(zipEntry("damaged.bin", "p0").isNull());
  EXPECT_TRUE(logcap::contains("is damaged"));
}
