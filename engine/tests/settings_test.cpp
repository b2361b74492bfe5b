#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/platform/settings_store.h"
#include "temp_folder.h"

using namespace engine;
using engine_test::TempFolderTest;

namespace {

class Settings : public TempFolderTest {
 protected:
  void TearDown() override {
    SettingsStore::killInstance();
    TempFolderTest::TearDown();
  }
  static SettingsStore* store() { return SettingsStore::getInstance(); }
  std::string settingsFile() const { return root_ + "writable/settings.json"; }
  std::vector<std::string> writableEntries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root_ + "writable"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(Settings, AbsentKeysReadAsTheDefault) {
  EXPECT_TRUE(store()->getBool("music", true));
  EXPECT_EQ(store()->getInt("lang", -1), -1);
  EXPECT_EQ(store()->getString("installVersion"), "");
  EXPECT_EQ(store()->getString("x", "dflt"), "dflt");
  EXPECT_FALSE(store()->hasKey("music"));
  EXPECT_EQ(store()->filePath(), settingsFile());
}

TEST_F(Settings, ValuesSurviveAnOrderlyRestartInTheDocumentedFormat) {
  store()->setBool("music", false);
  store()->setInt("lang", 20);
  store()->setFloat("vol", 0.1f);
  store()->setDouble("ratio", 1.0 / 3);
  store()->setString("installVersion", "1.2.3 \"quoted\" \xE6\x97\xA5");
  SettingsStore::destroyInstance();

  nlohmann::json doc = nlohmann::json::parse(slurp(settingsFile()));
  EXPECT_EQ(doc["lang"], nlohmann::json::parse(R"({"t": "int", "v": 20})"));
  EXPECT_EQ(doc["music"], nlohmann::json::parse(R"({"t": "bool", "v": false})"));
  EXPECT_EQ(doc["vol"]["t"], "float");
  EXPECT_EQ(doc["ratio"]["t"], "double");
  EXPECT_EQ(doc["installVersion"]["t"], "string");

  EXPECT_FALSE(store()->getBool("music", true));
  EXPECT_EQ(store()->getInt("lang", -1), 20);
  EXPECT_EQ(store()->getFloat("vol"), 0.1f);
  EXPECT_EQ(store()->getDouble("ratio"), 1.0 / 3);
  EXPECT_EQ(store()->getString("installVersion"), "1.2.3 \"quoted\" \xE6\x97\xA5");
  EXPECT_EQ(writableEntries(), (std::vector<std::string>{"settings.json"})) << "no temporary file is left";
}

TEST_F(Settings, AKillLosesWhatWasNotFlushed) {
  store()->setInt("kept", 1);
  store()->flush();
  store()->setInt("lost", 2);
  store()->setInt("kept", 3);
  SettingsStore::killInstance();
  EXPECT_EQ(store()->getInt("kept"), 1);
  EXPECT_FALSE(store()->hasKey("lost"));
}

TEST_F(Settings, RemoveAndClearAllArePersistedByAFlush) {
  store()->setInt("a", 1);
  store()->setInt("b", 2);
  store()->setString("c", "3");
  store()->flush();
  store()->remove("a");
  EXPECT_FALSE(store()->hasKey("a"));
  store()->flush();
  SettingsStore::killInstance();
  EXPECT_FALSE(store()->hasKey("a"));
  EXPECT_TRUE(store()->hasKey("b"));
  store()->clearAll();
  store()->flush();
  SettingsStore::killInstance();
  EXPECT_FALSE(store()->hasKey("b"));
  EXPECT_FALSE(store()->hasKey("c"));
}

TEST_F(Settings, ReadsWithAnotherTypeConvertAndNeverFail) {
  store()->setBool("t", true);
  store()->setInt("i", -7);
  store()->setFloat("f", 2.5f);
  store()->setDouble("d", 1e12);
  store()->setString("si", " 42 ");
  store()->setString("sf", "3.75");
  store()->setString("sb", "true");
  store()->setString("junk", "abc");
  store()->setDouble("nan", std::nan(""));

  EXPECT_EQ(store()->getInt("t"), 1);
  EXPECT_EQ(store()->getString("t"), "true");
  EXPECT_DOUBLE_EQ(store()->getDouble("t"), 1.0);

  EXPECT_TRUE(store()->getBool("i"));
  EXPECT_EQ(store()->getString("i"), "-7");
  EXPECT_FLOAT_EQ(store()->getFloat("i"), -7.f);

  EXPECT_EQ(store()->getInt("f"), 2);
  EXPECT_EQ(store()->getString("f"), "2.5");
  EXPECT_EQ(store()->getInt("d"), 2147483647) << "too large for an int: clamped";
  EXPECT_EQ(store()->getString("d"), "1e+12");

  EXPECT_EQ(store()->getInt("si"), 42);
  EXPECT_EQ(store()->getInt("sf"), 3);
  EXPECT_DOUBLE_EQ(store()->getDouble("sf"), 3.75);
  EXPECT_TRUE(store()->getBool("sb"));
  EXPECT_EQ(store()->getInt("sb"), 1);

  EXPECT_EQ(store()->getInt("junk", 9), 9) << "text that is no number gives the default";
  EXPECT_TRUE(store()->getBool("junk", true));
  EXPECT_DOUBLE_EQ(store()->getDouble("junk", 0.5), 0.5);
  EXPECT_EQ(store()->getInt("nan", 4), 4);

  store()->setString("i", "now text");
  EXPECT_EQ(store()->getString("i"), "now text") << "a set replaces the type";
}

TEST_F(Settings, ACorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
  const std::string bad = "{\"lang\": {\"t\": \"int\", \"v\": 9}, oops";
  put("writable/settings.json", bad);
  EXPECT_FALSE(store()->hasKey("lang"));
  EXPECT_EQ(logcap::lines().size(), 1u);
  EXPECT_TRUE(logcap::contains("not a settings file"));
  EXPECT_EQ(slurp(settingsFile() + ".bad"), bad);

  store()->setInt("lang", 2);
  store()->flush();
  EXPECT_EQ(slurp(settingsFile() + ".bad"), bad) << "the kept copy is never overwritten";
  SettingsStore::killInstance();
  EXPECT_EQ(store()->getInt("lang"), 2);

  // A second broken file goes beside the first.
  SettingsStore::killInstance();
  put("writable/settings.json", "[1, 2]");
  EXPECT_FALSE(store()->hasKey("lang"));
  EXPECT_EQ(slurp(settingsFile() + ".bad"), bad);
  EXPECT_EQ(slurp(settingsFile() + ".bad1"), "[1, 2]");
}

TEST_F(Settings, SetAsideCopiesAreBoundedAndTheNewestAreKept) {
  const int kept = FileSystem::kSetAsideCopies;
  auto copyName = [&](int i) { return settingsFile() + ".bad" + (i == 0 ? "" : std::to_string(i)); };
  // More broken files than copies are kept: after each the copies are the newest ones, oldest first.
  for (int made = 1; made <= kept + 2; ++made) {
    SCOPED_TRACE(made);
    SettingsStore::killInstance();
    put("writable/settings.json", "broken " + std::to_string(made));
    EXPECT_FALSE(store()->hasKey("x"));
    const int first = std::max(1, made - kept + 1);
    for (int i = 0; i < kept; ++i) {
      const int holds = first + i;
      if (holds <= made)
        EXPECT_EQ(slurp(copyName(i)), "broken " + std::to_string(holds)) << copyName(i);
      else
        EXPECT_FALSE(std::filesystem::exists(copyName(i))) << copyName(i);
    }
    EXPECT_FALSE(std::filesystem::exists(copyName(kept)));
  }
  // A copy kept of a file with a bad entry takes its turn the same way.
  SettingsStore::killInstance();
  put("writable/settings.json", R"({"ok": {"t": "int", "v": 1}, "bad": 2})");
  EXPECT_EQ(store()->getInt("ok"), 1);
  EXPECT_EQ(slurp(copyName(kept - 1)), R"({"ok": {"t": "int", "v": 1}, "bad": 2})");
  EXPECT_EQ(slurp(copyName(kept - 2)), "broken " + std::to_string(kept + 2));
}

TEST_F(Settings, AnUnreadableFileIsKeptAsideToo) {
  // A folder in the file's place cannot be read as a file.
  put("writable/settings.json/inside", "data");
  EXPECT_FALSE(store()->hasKey("a"));
  EXPECT_EQ(logcap::lines().size(), 1u);
  EXPECT_TRUE(logcap::contains("cannot read"));
  EXPECT_EQ(slurp(settingsFile() + ".bad/inside"), "data");
  store()->setInt("a", 1);
  store()->flush();
  SettingsStore::killInstance();
  EXPECT_EQ(store()->getInt("a"), 1);
}

TEST_F(Settings, UnreadableEntriesAreSkippedAndTheFileIsCopiedAside) {
  const std::string text = R"({
    "ok": {"t": "int", "v": 5},
    "wrongValue": {"t": "int", "v": "five"},
    "tooBig": {"t": "int", "v": 5000000000},
    "noType": {"v": 1},
    "unknown": {"t": "colour", "v": 1},
    "bare": 7,
    "s": {"t": "string", "v": "kept"}
  })";
  put("writable/settings.json", text);
  EXPECT_EQ(store()->getInt("ok"), 5);
  EXPECT_EQ(store()->getString("s"), "kept");
  EXPECT_FALSE(store()->hasKey("wrongValue"));
  EXPECT_FALSE(store()->hasKey("tooBig"));
  EXPECT_FALSE(store()->hasKey("bare"));
  EXPECT_EQ(logcap::lines().size(), 1u);
  EXPECT_TRUE(logcap::contains("5 unreadable entries"));
  EXPECT_EQ(slurp(settingsFile() + ".bad"), text);
  EXPECT_EQ(slurp(settingsFile()), text) << "the file itself is only rewritten by a flush";
}

TEST_F(Settings, FlushWithoutChangesWritesNothing) {
  store()->flush();
  EXPECT_FALSE(std::filesystem::exists(settingsFile()));
  store()->setInt("a", 1);
  store()->flush();
  ASSERT_TRUE(std::filesystem::exists(settingsFile()));
  std::filesystem::remove(settingsFile());
  store()->setInt("a", 1);
  store()->flush();
  EXPECT_FALSE(std::filesystem::exists(settingsFile())) << "setting the same value is no change";
}

}  // namespace
