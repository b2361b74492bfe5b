#include "engine/platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/base/log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

std::mutex g_instanceMutex;
std::unique_ptr<FileSystem> g_instance;

std::string withSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path.push_back('/');
  return path;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

bool isDir(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool isFile(const std::string& path) {
  std::error_code ec;
  auto st = fs::status(path, ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

std::string currentFolder() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? std::string("./") : withSlash(p.string());
}

bool writeAll(int fd, const uint8_t* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Logs why a whole-file write failed and removes its temporary file; errno is kept for the
// caller.
bool failWrite(const std::string& temp, const std::string& fullPath, const char* step) {
  const int err = errno;
  log("[FileSystem] cannot write %s (%s: %s)", fullPath.c_str(), step, std::strerror(err));
  ::unlink(temp.c_str());
  errno = err;
  return false;
}

// The rename of a synced temporary file over the old one, then the sync of the folder that
// makes the rename itself survive a power cut. The new file is whole and in place once the
// rename is done; a folder that cannot be synced (some file systems refuse) is logged and does
// not fail the write.
bool moveIntoPlace(const std::string& temp, const std::string& fullPath) {
  if (std::rename(temp.c_str(), fullPath.c_str()) != 0) return failWrite(temp, fullPath, "rename");
  std::string folder = fs::path(fullPath).parent_path().string();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0)
    log("[FileSystem] cannot sync the folder of %s: %s", fullPath.c_str(), std::strerror(errno));
  if (fd >= 0) ::close(fd);
  return true;
}

}  // namespace

FileSystem* FileSystem::getInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (!g_instance) g_instance.reset(new FileSystem());
  return g_instance.get();
}

void FileSystem::destroyInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  g_instance.reset();
}

FileSystem::FileSystem()
    : assetRoot_(currentFolder()), searchPaths_{""}, writable_(currentFolder() + "writable/") {}

void FileSystem::setMissingFilePopups(bool on) {
  std::unique_lock lock(mutex_);
  popups_ = on;
}

bool FileSystem::missingFilePopups() const {
  std::shared_lock lock(mutex_);
  return popups_;
}

void FileSystem::setAssetRoot(const std::string& folder) {
  std::unique_lock lock(mutex_);
  assetRoot_ = withSlash(folder.empty() ? currentFolder() : folder);
}

std::string FileSystem::assetRoot() const {
  std::shared_lock lock(mutex_);
  return assetRoot_;
}

void FileSystem::setSearchPaths(const std::vector<std::string>& paths) {
  std::unique_lock lock(mutex_);
  searchPaths_.clear();
  for (const auto& p : paths) searchPaths_.push_back(withSlash(p));
}

void FileSystem::addSearchPath(const std::string& path, bool front) {
  std::unique_lock lock(mutex_);
  std::string p = withSlash(path);
  if (front)
    searchPaths_.insert(searchPaths_.begin(), p);
  else
    searchPaths_.push_back(p);
}

std::vector<std::string> FileSystem::getSearchPaths() const {
  std::shared_lock lock(mutex_);
  return searchPaths_;
}

bool FileSystem::isAbsolutePath(const std::string& path) const {
  if (!path.empty() && path[0] == '/') return true;
  std::shared_lock lock(mutex_);
  return !packageRoot_.empty() && startsWith(path, packagePrefix_);
}

std::string FileSystem::baseFolder() const {
  return packageRoot_.empty() ? assetRoot_ : packageRoot_;
}

std::string FileSystem::toDisk(const std::string& path) const {
  if (!packageRoot_.empty() && startsWith(path, packagePrefix_))
    return packageRoot_ + path.substr(packagePrefix_.size());
  return path;
}

std::string FileSystem::toPublic(const std::string& diskPath) const {
  if (!packageRoot_.empty() && startsWith(diskPath, packageRoot_))
    return packagePrefix_ + diskPath.substr(packageRoot_.size());
  return diskPath;
}

bool FileSystem::resolve(const std::string& name, bool wantDirectory, Resolved& out) const {
  if (name.empty()) return false;
  auto accept = [&](const std::string& disk) {
    if (wantDirectory ? !isDir(disk) : !isFile(disk)) return false;
    out.onDisk = disk;
    out.path = toPublic(disk);
    out.isDirectory = wantDirectory;
    return true;
  };
  const bool absolute =
      name[0] == '/' || (!packageRoot_.empty() && startsWith(name, packagePrefix_));
  if (absolute) {
    std::string disk = toDisk(name);
    // A full path handed back by fullPath for a virtual file reads that file again.
    if (!wantDirectory) {
      const std::string base = baseFolder();
      if (startsWith(disk, base)) {
        auto it = virtualFiles_.find(disk.substr(base.size()));
        if (it != virtualFiles_.end()) {
          out.path = name;
          out.onDisk.clear();
          out.virtualData = &it->second;
          return true;
        }
      }
    }
    return accept(disk);
  }
  if (!wantDirectory) {
    auto it = virtualFiles_.find(name);
    if (it != virtualFiles_.end()) {
      out.path = toPublic(baseFolder() + name);
      out.onDisk.clear();
      out.virtualData = &it->second;
      return true;
    }
  }
  for (const auto& sp : searchPaths_) {
    std::string dir;
    if (!sp.empty() && sp[0] == '/')
      dir = sp;
    else if (!packageRoot_.empty() && startsWith(sp, packagePrefix_))
      dir = toDisk(sp);
    else
      dir = baseFolder() + sp;
    if (accept(dir + name)) return true;
  }
  return false;
}

std::string FileSystem::fullPath(const std::string& name) const {
  std::shared_lock lock(mutex_);
  Resolved r;
  if (resolve(name, false, r) || resolve(name, true, r)) return r.path;
  if (popups_ && !name.empty()) log("[FileSystem] file not found: %s", name.c_str());
  return "";
}

std::string FileSystem::writableFolder() const {
  std::string folder;
  {
    std::shared_lock lock(mutex_);
    folder = writable_;
  }
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) log("[FileSystem] cannot make the writable folder %s: %s", folder.c_str(), ec.message().c_str());
  }
  return folder;
}

void FileSystem::setWritableFolder(const std::string& folder) {
  std::unique_lock lock(mutex_);
  writable_ = withSlash(folder.empty() ? currentFolder() + "writable/" : folder);
}

bool FileSystem::fileExists(const std::string& name) const {
  std::shared_lock lock(mutex_);
  Resolved r;
  return resolve(name, false, r);
}

bool FileSystem::directoryExists(const std::string& name) const {
  std::shared_lock lock(mutex_);
  Resolved r;
  return resolve(name, true, r);
}

long FileSystem::fileSize(const std::string& name) const {
  std::shared_lock lock(mutex_);
  Resolved r;
  if (!resolve(name, false, r)) return -1;
  if (r.virtualData) return static_cast<long>(r.virtualData->size());
  std::error_code ec;
  auto size = fs::file_size(r.onDisk, ec);
  return ec ? -1 : static_cast<long>(size);
}

Data FileSystem::readData(const std::string& name) const {
  std::string disk;
  {
    std::shared_lock lock(mutex_);
    Resolved r;
    if (!resolve(name, false, r)) {
      if (popups_ && !name.empty()) log("[FileSystem] file not found: %s", name.c_str());
      return Data();
    }
    if (r.virtualData) return *r.virtualData;
    disk = r.onDisk;
  }
  // C stdio rather than a stream: stream reads may throw on an I/O error.
  std::FILE* f = std::fopen(disk.c_str(), "rb");
  std::vector<uint8_t> bytes;
  bool ok = f != nullptr;
  if (f) {
    uint8_t buf[64 * 1024];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    ok = !std::ferror(f);
    std::fclose(f);
  }
  if (!ok) {
    log("[FileSystem] cannot read %s", disk.c_str());
    return Data();
  }
  return Data(std::move(bytes));
}

std::string FileSystem::readText(const std::string& name) const { return readData(name).text(); }

bool FileSystem::writeData(const Data& data, const std::string& fullPath, Access access) const {
  if (fullPath.empty() || fullPath.back() == '/') {
    log("[FileSystem] cannot write to \"%s\"", fullPath.c_str());
    return false;
  }
  if (isPackagePath(fullPath)) {
    log("[FileSystem] cannot write inside the app package: %s", fullPath.c_str());
    return false;
  }
  static std::atomic<unsigned> counter{0};
  const std::string temp = fullPath + ".tmp" + std::to_string(++counter);
  const mode_t mode = access == Access::OwnerOnly ? (S_IRUSR | S_IWUSR) : 0666;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return failWrite(temp, fullPath, "open");
  const char* failed = nullptr;
  // A temporary file left behind by an earlier process keeps the permissions it was made with.
  if (access == Access::OwnerOnly && ::fchmod(fd, mode) != 0)
    failed = "chmod";
  else if (!writeAll(fd, data.bytes(), data.size()))
    failed = "write";
  else if (::fsync(fd) != 0)
    failed = "sync";
  int err = errno;
  if (::close(fd) != 0 && !failed) {
    failed = "close";
    err = errno;
  }
  if (failed) {
    errno = err;
    return failWrite(temp, fullPath, failed);
  }
  return moveIntoPlace(temp, fullPath);
}

bool FileSystem::replaceFile(const std::string& tempPath, const std::string& fullPath) {
  if (tempPath.empty() || fullPath.empty()) {
    log("[FileSystem] cannot write to \"%s\"", fullPath.c_str());
    errno = EINVAL;
    return false;
  }
  const int fd = ::open(tempPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failWrite(tempPath, fullPath, "open");
  const bool synced = ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  errno = err;
  if (!synced) return failWrite(tempPath, fullPath, "sync");
  return moveIntoPlace(tempPath, fullPath);
}

bool FileSystem::writeText(const std::string& text, const std::string& fullPath) const {
  return writeData(Data::fromString(text), fullPath);
}

bool FileSystem::makeDirectory(const std::string& path) const {
  if (path.empty() || isPackagePath(path)) return false;
  std::error_code ec;
  fs::create_directories(path, ec);
  if (isDir(path)) return true;
  log("[FileSystem] cannot make the folder %s: %s", path.c_str(), ec.message().c_str());
  return false;
}

bool FileSystem::removeDirectory(const std::string& path) const {
  if (path.empty() || isPackagePath(path) || !isDir(path)) return false;
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) log("[FileSystem] cannot remove the folder %s: %s", path.c_str(), ec.message().c_str());
  return !fs::exists(path, ec);
}

bool FileSystem::removeFile(const std::string& path) const {
  if (path.empty() || isPackagePath(path) || !isFile(path)) return false;
  std::error_code ec;
  bool removed = fs::remove(path, ec);
  if (ec) log("[FileSystem] cannot remove %s: %s", path.c_str(), ec.message().c_str());
  return removed && !ec;
}

bool FileSystem::rename(const std::string& folder, const std::string& oldName, const std::string& newName) const {
  const std::string dir = withSlash(folder);
  return rename(dir + oldName, dir + newName);
}

bool FileSystem::rename(const std::string& oldFullPath, const std::string& newFullPath) const {
  if (oldFullPath.empty() || newFullPath.empty() || isPackagePath(oldFullPath) || isPackagePath(newFullPath))
    return false;
  std::error_code ec;
  fs::rename(oldFullPath, newFullPath, ec);
  if (ec) {
    log("[FileSystem] cannot rename %s to %s: %s", oldFullPath.c_str(), newFullPath.c_str(),
        ec.message().c_str());
    return false;
  }
  return true;
}

std::string FileSystem::setAside(const std::string& fullPath, bool keepOriginal) const {
  if (fullPath.empty() || isPackagePath(fullPath)) return "";
  auto copyName = [&](int i) { return fullPath + ".bad" + (i == 0 ? std::string() : std::to_string(i)); };
  auto present = [](const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
  };
  if (!present(fullPath)) {
    log("[FileSystem] cannot set %s aside: it does not exist", fullPath.c_str());
    return "";
  }
  std::error_code ec;
  int slot = 0;  // the name after the newest copy
  for (int i = 0; i < kSetAsideCopies; ++i)
    if (present(copyName(i))) slot = i + 1;
  if (slot == kSetAsideCopies) {
    fs::remove_all(copyName(0), ec);
    for (int i = 1; !ec && i < kSetAsideCopies; ++i)
      if (present(copyName(i))) fs::rename(copyName(i), copyName(i - 1), ec);
    slot = kSetAsideCopies - 1;
  }
  const std::string target = copyName(slot);
  if (!ec) {
    if (keepOriginal)
      fs::copy_file(fullPath, target, fs::copy_options::overwrite_existing, ec);
    else
      fs::rename(fullPath, target, ec);
  }
  if (ec) {
    log("[FileSystem] cannot set %s aside: %s", fullPath.c_str(), ec.message().c_str());
    return "";
  }
  return target;
}

std::vector<std::string> FileSystem::listFolder(const std::string& folder) const {
  std::string publicDir;
  std::string diskDir;
  {
    std::shared_lock lock(mutex_);
    Resolved r;
    if (resolve(folder, true, r)) {
      publicDir = withSlash(r.path);
      diskDir = withSlash(r.onDisk);
    }
  }
  if (diskDir.empty()) {
    log("[FileSystem] cannot list the folder %s", folder.c_str());
    return {};
  }
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(diskDir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    std::string name = it->path().filename().string();
    if (it->is_directory(typeEc)) name.push_back('/');
    names.push_back(std::move(name));
  }
  if (ec) log("[FileSystem] cannot list the folder %s: %s", folder.c_str(), ec.message().c_str());
  std::sort(names.begin(), names.end());
  std::vector<std::string> out{publicDir + "./", publicDir + "../"};
  for (const auto& n : names) out.push_back(publicDir + n);
  return out;
}

std::string FileSystem::extension(const std::string& path) const {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return "";
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

void FileSystem::addVirtualFile(const std::string& relativePath, Data data) {
  std::unique_lock lock(mutex_);
  virtualFiles_[relativePath] = std::move(data);
}

void FileSystem::clearVirtualFiles() {
  std::unique_lock lock(mutex_);
  virtualFiles_.clear();
}

void FileSystem::setPackageMode(const std::string& packageRoot, const std::string& prefix) {
  std::unique_lock lock(mutex_);
  if (packageRoot.empty() || prefix.empty()) {
    packageRoot_.clear();
    packagePrefix_.clear();
    return;
  }
  packageRoot_ = withSlash(packageRoot);
  packagePrefix_ = withSlash(prefix);
}

bool FileSystem::packageMode() const {
  std::shared_lock lock(mutex_);
  return !packageRoot_.empty();
}

std::string FileSystem::packagePrefix() const {
  std::shared_lock lock(mutex_);
  return packagePrefix_;
}

bool FileSystem::isPackagePath(const std::string& path) const {
  std::shared_lock lock(mutex_);
  return !packageRoot_.empty() && startsWith(path, packagePrefix_);
}

}  // namespace engine
