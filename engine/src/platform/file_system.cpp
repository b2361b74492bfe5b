#include "engine/platform/file_system.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

bool FileSystem::writeData(const Data& data, const std::string& fullPath) const {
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
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(data.bytes()), static_cast<std::streamsize>(data.size()));
    if (out) out.flush();
    if (!out) {
      log("[FileSystem] cannot write %s", fullPath.c_str());
      std::error_code ec;
      fs::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, fullPath, ec);
  if (ec) {
    log("[FileSystem] cannot write %s: %s", fullPath.c_str(), ec.message().c_str());
    fs::remove(temp, ec);
    return false;
  }
  return true;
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
