#pragma once
// Read access to the entries of a zip archive, from a plain file or from bytes in memory.
// The entry index is read once when the archive opens; reads are safe from several threads.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/data.h"

namespace engine {

struct ZipMemoryStream;

class ZipFile {
 public:
  // Opens the archive at a full path. A missing file, a file that is not a zip and a path
  // inside the emulated app package leave it closed (with a log line).
  explicit ZipFile(const std::string& fullPath);
  static std::unique_ptr<ZipFile> fromData(const Data& data);
  ~ZipFile();
  ZipFile(const ZipFile&) = delete;
  ZipFile& operator=(const ZipFile&) = delete;

  bool isOpen() const;
  bool fileExists(const std::string& entry) const;
  // The entry's uncompressed bytes; an empty buffer for a missing or damaged entry, and for one
  // whose declared or actual size exceeds maxBytes (never more than kMaxEntrySize), which is
  // refused before more than that is inflated.
  Data getFileData(const std::string& entry, uint64_t maxBytes = kMaxEntrySize) const;
  // The same read with its outcome told apart from an empty entry: false (and out empty) for a
  // missing, encrypted, damaged or too large entry.
  bool readEntry(const std::string& entry, Data& out, uint64_t maxBytes = kMaxEntrySize) const;
  // Entry names as stored, in archive order.
  std::vector<std::string> entries() const;

  // Entries whose declared or actual size exceeds this are refused.
  static constexpr uint64_t kMaxEntrySize = 512ull * 1024 * 1024;

 private:
  ZipFile() = default;
  void open(const void* name, void* fileFuncs);
  void close();

  struct Entry {
    uint64_t posInCentralDir = 0;
    uint64_t numFile = 0;
    uint64_t size = 0;
    bool encrypted = false;
  };

  mutable std::mutex mutex_;
  void* unz_ = nullptr;
  std::unique_ptr<ZipMemoryStream> memory_;
  std::string label_;
  std::vector<std::string> names_;
  std::map<std::string, Entry> index_;
};

}  // namespace engine
