#include "framework/services/events/package_unpack.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/platform/file_system.h"
#include "engine/platform/zip_file.h"
#include "framework/services/util/relative_path.h"
#include "framework/services/util/strings.h"

namespace zorva {

namespace {

bool writeFile(const std::string& path, const engine::Data& data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool wrote = data.size() == 0 || std::fwrite(data.bytes(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && wrote;
}

bool fail(std::string& why, std::string reason) {
  why = std::move(reason);
  return false;
}

}  // namespace

bool unpackPackage(const std::string& zipPath, const std::string& folder, const UnpackLimits& limits,
                   std::string& why) {
  engine::FileSystem* fs = engine::FileSystem::getInstance();
  engine::ZipFile zip(zipPath);
  if (!zip.isOpen()) return fail(why, "not a readable zip");
  const std::vector<std::string> names = zip.entries();
  if (names.size() > limits.maxEntries) return fail(why, "too many entries: " + std::to_string(names.size()));
  for (const std::string& name : names)
    if (name.size() > kMaxEntryName || !isSafeRelativePath(name)) return fail(why, "an entry name leaves the folder");

  const std::string staging = folder + ".part";
  if (fs->directoryExists(staging)) fs->removeDirectory(staging);
  if (!fs->makeDirectory(staging)) return fail(why, "cannot make the staging folder");
  // Everything below runs only after every name was checked, so a bad archive writes nothing.
  auto abandon = [&](std::string reason) {
    fs->removeDirectory(staging);
    return fail(why, std::move(reason));
  };
  uint64_t total = 0;
  for (const std::string& name : names) {
    const std::string target = staging + "/" + name;
    if (name.back() == '/') {
      if (!fs->makeDirectory(basename(target))) return abandon("cannot make a folder");
      continue;
    }
    engine::Data data;
    if (!zip.readEntry(name, data, limits.maxTotalBytes - total)) return abandon("an entry is damaged or too large");
    total += data.size();
    const std::string parent = basename(target);
    if (!fs->directoryExists(parent) && !fs->makeDirectory(parent)) return abandon("cannot make a folder");
    if (!writeFile(target, data)) return abandon("cannot write a file");
  }
  // The old copy steps aside before the new one moves in, so the folder is always whole.
  const std::string old = folder + ".old";
  if (fs->directoryExists(old)) fs->removeDirectory(old);
  if (fs->directoryExists(folder) && !fs->rename(folder, old)) return abandon("cannot replace the old folder");
  if (!fs->rename(staging, folder)) {
    if (fs->directoryExists(old)) fs->rename(old, folder);
    return abandon("cannot move the folder into place");
  }
  if (fs->directoryExists(old)) fs->removeDirectory(old);
  return true;
}

}  // namespace zorva
