#pragma once
// A folder of downloaded files directly inside the writable folder, kept under a size quota by
// deleting the files changed longest ago. Two caches exist for the life of the process: the
// pictures ("imgCache", 20 MiB) and the levels ("lvCache", 2 MiB). GL thread.
#include <cstdint>
#include <string>

namespace zorva {

class FileCache {
 public:
  static constexpr int64_t kImagesQuota = int64_t{20} << 20;
  static constexpr int64_t kLevelsQuota = int64_t{2} << 20;

  // Made on first use.
  static FileCache* getImages();
  static FileCache* getLevels();

  // Makes the folder when it does not exist.
  FileCache(std::string folder, int64_t quota);

  // writable folder + folder + "/" + name
  std::string getFullName(const std::string& name) const;
  bool isExists(const std::string& name) const;

  // Sums the sizes of every entry of the folder, its own "./" and "../" included; above the
  // quota, deletes files from the one changed longest ago (by the second) on, until the sum
  // fits or fewer than two entries are left to look at. "./" and "../" are never deleted and
  // keep their sizes in the sum; an entry whose status cannot be read counts as 0 bytes
  // changed at time 0.
  void checkQuota();

  const std::string& folder() const { return folder_; }
  int64_t quota() const { return quota_; }

 private:
  std::string directory() const;

  std::string folder_;
  int64_t quota_;
};

}  // namespace zorva
