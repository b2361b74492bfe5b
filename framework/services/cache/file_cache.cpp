#include "framework/services/cache/file_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"

namespace zorva {

namespace {

struct Entry {
  std::string path;
  int64_t size = 0;
  int64_t changed = 0;
};

bool endsWith(const std::string& text, const char* tail) {
  const std::string t(tail);
  return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

Entry status(const std::string& path) {
  Entry e;
  e.path = path;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    e.size = static_cast<int64_t>(st.st_size);
    e.changed = static_cast<int64_t>(st.st_ctime);
  }
  return e;
}

}  // namespace

FileCache* FileCache::getImages() {
  static FileCache* cache = new FileCache("imgCache", kImagesQuota);
  return cache;
}

FileCache* FileCache::getLevels() {
  static FileCache* cache = new FileCache("lvCache", kLevelsQuota);
  return cache;
}

FileCache::FileCache(std::string folder, int64_t quota) : folder_(std::move(folder)), quota_(quota) {
  engine::FileSystem::getInstance()->makeDirectory(directory());
}

std::string FileCache::directory() const { return engine::FileSystem::getInstance()->writableFolder() + folder_; }

std::string FileCache::getFullName(const std::string& name) const { return directory() + "/" + name; }

bool FileCache::isExists(const std::string& name) const {
  return engine::FileSystem::getInstance()->fileExists(getFullName(name));
}

void FileCache::checkQuota() {
  engine::FileSystem* files = engine::FileSystem::getInstance();
  // The listing starts with the folder's own "./" and "../", whose status is the folder's and
  // its parent's.
  std::vector<Entry> entries;
  int64_t sum = 0;
  for (const std::string& path : files->listFolder(directory() + "/")) {
    entries.push_back(status(path));
    sum += entries.back().size;
  }
  if (sum <= quota_) return;

  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.changed > b.changed; });
  while (sum > quota_ && entries.size() >= 2) {
    const Entry oldest = std::move(entries.back());
    entries.pop_back();
    if (oldest.size <= 0 || endsWith(oldest.path, "./")) continue;  // "./" and "../"
    if (!files->removeFile(oldest.path)) engine::log("[FileCache] cannot delete %s", oldest.path.c_str());
    sum -= oldest.size;
  }
}

}  // namespace zorva
