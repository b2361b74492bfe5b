// Event packages against a loopback server: the life cycle of a package (first fetch, kept across
// a restart, replaced, disabled, retried) and hostile packages, which must never write outside
// their folder nor lose the copy that was there before.
#include <filesystem>
#include <fstream>

#include "engine/concurrency/task_pool.h"
#include "framework/services/config/deployment.h"
#include "framework/services/events/event_assets.h"
#include "framework/services/util/documents.h"
#include "framework/services/util/relative_path.h"
#include "framework/services/tests/harness_support.h"
#include "framework/services/tests/test_support.h"

namespace {

using nlohmann::json;
using svc_test::ZipEntry;
using zorva::EventAsset;
using zorva::EventAssetManager;

class EventAssetsTest : public svc_test::HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    zorva::deployment().baseUrl = h().http().baseUrl() + "/api/";
    zorva::deployment().allowLoopbackHttp = true;
    // The downloader is not one of the harness's own probes.
    h().addBackgroundProbe("packages", [this] {
      if (!current) return false;
      for (EventAsset* a : current->list())
        if (a->st == EventAsset::kDownloading) return true;
      return false;
    });
  }

  std::string packageUrl(const std::string& name) const { return harness->http().baseUrl() + "/pkg/" + name; }

  void servePackage(const std::string& name, const std::vector<ZipEntry>& entries) {
    const std::string path = writable("made_" + name);
    svc_test::writeZip(path, entries);
    h().http().onFile("/pkg/" + name, h().files().readData(path));
    std::filesystem::remove(path);
  }

  // The list the server answers from now on.
  void serveActivities(const json& activities) {
    *activityBody = json{{"activities", activities}}.dump();
    if (activityServed) return;
    activityServed = true;
    h().http().on("GET", "/api/activity", [body = activityBody](const auto&) { return engine::test::Reply(200, *body); });
  }

  static json enabled(int id, const std::string& url) {
    return json{{"enable", 1}, {"id", id}, {"name", "event " + std::to_string(id)}, {"resource", url}};
  }

  // Runs the list request, the download and the unpacking to their end.
  void checkAndSettle(EventAssetManager& m) {
    current = &m;
    m.checkUpdate();
    h().settle(10);
    current = nullptr;
  }

  json index() const {
    const engine::Data d = harness->files().readData(EventAssetManager::cacheFolder() + "/assets.json");
    return zorva::parseMsgPack(d.bytes(), d.size());
  }

  size_t requestsFor(const std::string& path) const {
    size_t n = 0;
    for (const auto& r : harness->http().requests()) n += r.path() == path;
    return n;
  }

  static bool exists(const std::string& path) { return std::filesystem::exists(path); }

  svc_test::EventRecorder events;
  EventAssetManager* current = nullptr;
  std::shared_ptr<std::string> activityBody = std::make_shared<std::string>();
  bool activityServed = false;
};

TEST_F(EventAssetsTest, AnEnabledEventIsFetchedUnpackedAndIndexedOnce) {
  servePackage("a.zip", {{"config.json", "{}"}, {"pics/", ""}, {"pics/star.png", "png"}, {"deep/er/t.txt", "t"}});
  serveActivities(json::array({enabled(7, packageUrl("a.zip"))}));
  {
    EventAssetManager m;
    checkAndSettle(m);
    EventAsset* a = m.getFirstAsset();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->id, 7);
    EXPECT_EQ(h().files().readText(a->getPath("pics/star.png")), "png");
    EXPECT_EQ(h().files().readText(a->getPath("deep/er/t.txt")), "t") << "folders without their own entry";
    EXPECT_FALSE(exists(m.getZipStoragePath(a))) << "the zip goes once unpacked";
    EXPECT_FALSE(exists(a->getPath("") + ".part"));
    EXPECT_EQ(index(), json({{"assets", {{{"id", 7}, {"name", "event 7"}, {"resource", packageUrl("a.zip")}, {"st", 3}}}}}));
    ASSERT_EQ(events.named("EVT_download_start").size(), 1u);
    const auto success = events.named("EVT_download_success");
    ASSERT_EQ(success.size(), 1u);
    EXPECT_EQ(success[0].params["evt_id"], 7);
    EXPECT_TRUE(success[0].params["duration"].is_number_integer());
  }
  // The next start reads the index and fetches nothing again.
  EventAssetManager again;
  ASSERT_NE(again.getFirstAsset(), nullptr);
  checkAndSettle(again);
  EXPECT_EQ(requestsFor("/pkg/a.zip"), 1u);
  EXPECT_EQ(again.list().size(), 1u);
}

TEST_F(EventAssetsTest, ANewAddressReplacesThePackageAndADisabledEventIsRemoved) {
  servePackage("a.zip", {{"config.json", "{\"v\":1}"}});
  servePackage("b.zip", {{"config.json", "{\"v\":2}"}});
  serveActivities(json::array({enabled(1, packageUrl("a.zip")), enabled(2, packageUrl("a.zip")),
                               enabled(3, packageUrl("a.zip")), enabled(4, packageUrl("a.zip"))}));
  EventAssetManager m;
  checkAndSettle(m);
  ASSERT_EQ(m.getAssets().size(), 4u);
  const std::string folder3 = m.findAssetById(3)->getPath("");

  serveActivities(json::array({enabled(1, packageUrl("b.zip")), json{{"enable", 0}, {"id", 2}},
                               json{{"enable", false}, {"id", 3}}, json{{"id", 4}}, json{{"enable", 0}, {"id", 99}}}));
  checkAndSettle(m);
  ASSERT_EQ(m.list().size(), 1u);
  EventAsset* one = m.findAssetById(1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->st, EventAsset::kReady);
  EXPECT_EQ(h().files().readText(one->getPath("config.json")), "{\"v\":2}");
  EXPECT_FALSE(exists(folder3));
  EXPECT_EQ(index()["assets"].size(), 1u);
}

TEST_F(EventAssetsTest, AFailedDownloadIsRetriedAtTheNextStartAndAKilledOneReadsFailed) {
  serveActivities(json::array({enabled(5, packageUrl("missing.zip"))}));
  {
    EventAssetManager m;
    checkAndSettle(m);
    ASSERT_NE(m.findAssetById(5), nullptr);
    EXPECT_EQ(m.findAssetById(5)->st, EventAsset::kFailed);
    ASSERT_EQ(events.named("EVT_download_fail").size(), 1u);
    EXPECT_EQ(index()["assets"][0]["st"], 2);
  }
  servePackage("missing.zip", {{"config.json", "{}"}});
  {
    EventAssetManager m;
    checkAndSettle(m);
    EXPECT_EQ(m.findAssetById(5)->st, EventAsset::kReady);
  }
  // A record still downloading when the process ended.
  json idx = index();
  idx["assets"][0]["st"] = 1;
  const std::vector<uint8_t> bytes = json::to_msgpack(idx);
  ASSERT_TRUE(h().files().writeData(engine::Data(bytes), EventAssetManager::cacheFolder() + "/assets.json"));
  EventAssetManager after;
  EXPECT_EQ(after.findAssetById(5)->st, EventAsset::kFailed);
}

TEST_F(EventAssetsTest, AnUnreadableIndexStartsEmpty) {
  for (const std::string& bytes : {std::string("\xc1 garbage", 9), svc_test::msgpack(json{{"other", 1}}),
                                   svc_test::msgpack(json{{"assets", "not a list"}})}) {
    std::ofstream(EventAssetManager::cacheFolder() + "/assets.json", std::ios::binary) << bytes;
    EventAssetManager m;
    EXPECT_TRUE(m.list().empty());
  }
}

TEST_F(EventAssetsTest, RepliesThatAreNotAListOrNameAPlainAddressChangeNothing) {
  EventAssetManager m;
  for (const std::string& body : {std::string("not json"), std::string("{}"), std::string("{\"activities\":3}"),
                                  json{{"activities", {enabled(1, "http://example.com/a.zip")}}}.dump(),
                                  json{{"activities", {enabled(2, "file:///etc/passwd")}}}.dump()}) {
    m.applyActivityReply(body);
    EXPECT_TRUE(m.list().empty()) << body;
  }
  EXPECT_TRUE(events.named("EVT_download_start").empty());
}

// Each hostile package fails to unpack, writes nothing outside the package folder and keeps the
// copy of the package that was unpacked before.
TEST_F(EventAssetsTest, HostilePackagesAreRefusedAndTheOldCopyStays) {
  zorva::deployment().maxEventPackageEntries = 5;
  zorva::deployment().maxEventPackageBytes = 4096;
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
  };
  const std::vector<Case> cases = {
      {"zip slip", {{"config.json", "{}"}, {"../../escaped.txt", "x"}}},
      {"absolute", {{"/tmp/escaped.txt", "x"}}},
      {"backslash", {{"..\\escaped.txt", "x"}}},
      {"drive letter", {{"C:/escaped.txt", "x"}}},
      {"too many entries", {{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}, {"5", ""}, {"6", ""}}},
      {"too many bytes", {{"big.bin", std::string(5000, 'z')}}},
      {"bytes over several entries", {{"a", std::string(3000, 'a')}, {"b", std::string(3000, 'b')}}},
  };
  servePackage("good.zip", {{"config.json", "{\"good\":1}"}});
  serveActivities(json::array({enabled(9, packageUrl("good.zip"))}));
  EventAssetManager m;
  checkAndSettle(m);
  EventAsset* a = m.findAssetById(9);
  ASSERT_EQ(a->st, EventAsset::kReady);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string zip = m.getZipStoragePath(a);
    svc_test::writeZip(zip, c.entries);
    EXPECT_FALSE(m.decompressAsset(a));
    EXPECT_EQ(h().files().readText(a->getPath("config.json")), "{\"good\":1}");
    EXPECT_FALSE(exists(a->getPath("") + ".part"));
    EXPECT_FALSE(exists(h().writableDir() + "escaped.txt"));
    EXPECT_FALSE(exists(EventAssetManager::cacheFolder() + "/escaped.txt"));
  }
  // A cut download and a file that is no zip at all.
  const std::string zip = m.getZipStoragePath(a);
  svc_test::writeZip(zip, {{"config.json", std::string(2000, 'c')}});
  std::filesystem::resize_file(zip, std::filesystem::file_size(zip) / 2);
  EXPECT_FALSE(m.decompressAsset(a));
  std::ofstream(zip, std::ios::binary) << "plain text";
  EXPECT_FALSE(m.decompressAsset(a));
  EXPECT_EQ(h().files().readText(a->getPath("config.json")), "{\"good\":1}");
}

TEST_F(EventAssetsTest, AHostileDownloadEndsFailedWithItsEvent) {
  servePackage("slip.zip", {{"config.json", "{}"}, {"../escaped.txt", "x"}});
  serveActivities(json::array({enabled(4, packageUrl("slip.zip"))}));
  EventAssetManager m;
  checkAndSettle(m);
  EXPECT_EQ(m.findAssetById(4)->st, EventAsset::kFailed);
  EXPECT_EQ(events.named("EVT_decompress_fail").size(), 1u);
  EXPECT_EQ(m.getFirstAsset(), nullptr);
  EXPECT_FALSE(exists(EventAssetManager::cacheFolder() + "/escaped.txt"));
}

TEST(RelativePath, NamesThatLeaveTheirFolderAreRefused) {
  const std::pair<std::string, bool> cases[] = {
      {"a.txt", true},        {"pics/a.png", true},     {"pics/", true},      {"./a", true},
      {"a..b/c", true},       {"", false},              {"/abs", false},      {"..", false},
      {"a/../../b", false},   {"a/..", false},          {"a\\b", false},      {"C:/x", false},
      {"c:x", false},         {std::string("a\0b", 3), false},               {"x:/y", false},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(zorva::isSafeRelativePath(name), safe) << name;
}

}  // namespace
