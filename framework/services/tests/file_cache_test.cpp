#include "framework/services/cache/file_cache.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "cache_support.h"
#include "harness_support.h"

using zorva::FileCache;
namespace fs = std::filesystem;

namespace {

class FileCacheTest : public svc_test::HarnessTest {
 protected:
  std::string writableFolder() { return h().files().writableFolder(); }
};

int64_t statSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

TEST_F(FileCacheTest, TheTwoCachesAreFoldersOfTheWritableFolder) {
  struct Case {
    FileCache* cache;
    std::string folder;
    int64_t quota;
  };
  for (const Case& c : {Case{FileCache::getImages(), "imgCache", 20971520},
                        Case{FileCache::getLevels(), "lvCache", 2097152}}) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(c.cache, c.folder == "imgCache" ? FileCache::getImages() : FileCache::getLevels());
    EXPECT_EQ(c.cache->folder(), c.folder);
    EXPECT_EQ(c.cache->quota(), c.quota);
    EXPECT_TRUE(fs::is_directory(writableFolder() + c.folder));
    const std::string full = c.cache->getFullName("f.bin");
    EXPECT_EQ(full, writableFolder() + c.folder + "/f.bin");
    EXPECT_FALSE(c.cache->isExists("f.bin"));
    std::ofstream(full) << "x";
    EXPECT_TRUE(c.cache->isExists("f.bin"));
  }
}

TEST_F(FileCacheTest, QuotaDeletesTheOldestFilesAndNeverTheFolderEntries) {
  FileCache cache("quotaCache", 0);
  const std::string dir = writableFolder() + "quotaCache/";
  cache_test::sizedFile(dir + "a", 100);
  cache_test::nextSecond();
  cache_test::sizedFile(dir + "b", 100);
  cache_test::nextSecond();
  cache_test::sizedFile(dir + "c", 100);

  // The folder's own "./" and "../" stay in the sum: the 300 bytes of files alone would fit.
  const int64_t folders = statSize(dir + ".") + statSize(dir + "..");
  ASSERT_GT(folders, 50);
  FileCache(cache.folder(), folders + 250).checkQuota();
  EXPECT_FALSE(fs::exists(dir + "a"));
  EXPECT_TRUE(fs::exists(dir + "b"));
  EXPECT_TRUE(fs::exists(dir + "c"));

  // Far above the quota, deleting stops when one entry is left to look at: the newest, "c".
  cache_test::nextSecond();
  std::ofstream(dir + "c", std::ios::app) << "more";
  cache.checkQuota();
  EXPECT_FALSE(fs::exists(dir + "b"));
  EXPECT_TRUE(fs::exists(dir + "c"));
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_TRUE(fs::is_directory(writableFolder()));
  // Nothing tried to delete the folder entries.
  EXPECT_FALSE(engine::logcap::contains("[FileCache] cannot delete"));
}

}  // namespace
