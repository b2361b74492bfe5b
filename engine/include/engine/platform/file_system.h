#pragma once
// File utilities: name resolution over the asset root and search paths, the writable folder,
// whole-file reads and writes, folders, listing. Every operation is a plain synchronous file
// operation and may run on a worker thread; the resolution state (search paths, overlay,
// package mode) is guarded so it can be read from any thread.
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "engine/base/data.h"

namespace engine {

class FileSystem {
 public:
  static FileSystem* getInstance();
  // Drops the instance; the next getInstance starts from the defaults (test reset).
  static void destroyInstance();

  // Missing files are reported by a log line while this is on (the default).
  void setMissingFilePopups(bool on);
  bool missingFilePopups() const;

  // The folder relative search paths start from; the current working directory by default.
  void setAssetRoot(const std::string& folder);
  std::string assetRoot() const;

  // Relative entries are taken inside the asset root, absolute ones as they are; each is
  // stored with a trailing '/'. The default list is the asset root alone ("").
  void setSearchPaths(const std::vector<std::string>& paths);
  void addSearchPath(const std::string& path, bool front = false);
  std::vector<std::string> getSearchPaths() const;

  // Resolution: an absolute path as it is (when it exists), then the virtual overlay, then
  // each search path in order. "" when nothing matches (with a log line while popups are on).
  std::string fullPath(const std::string& name) const;

  // The folder the app may write to; always ends with '/'. Made when it does not exist.
  std::string writableFolder() const;
  void setWritableFolder(const std::string& folder);

  bool fileExists(const std::string& name) const;
  bool directoryExists(const std::string& name) const;
  bool isAbsolutePath(const std::string& path) const;
  // Size in bytes; -1 when the file cannot be found.
  long fileSize(const std::string& name) const;

  // The whole file; an empty buffer when it cannot be found or read.
  Data readData(const std::string& name) const;
  std::string readText(const std::string& name) const;
  // Who may read a file a whole-file write makes: everyone the process's umask allows, or
  // the owner alone (files that hold a secret).
  enum class Access { Shared, OwnerOnly };
  // Whole-file writes go through a temporary file in the same folder. The file is synced to
  // storage before it is renamed over the old one, and the folder after, so a reader never
  // sees half a file and a power cut leaves the old file or the new one, never an empty one.
  // The folder must exist. A failure (open, write, sync, rename) leaves the old file as it
  // was, answers false and logs one line.
  bool writeData(const Data& data, const std::string& fullPath, Access access = Access::Shared) const;
  bool writeText(const std::string& text, const std::string& fullPath) const;
  // The last steps of such a write for a temporary file written elsewhere (a download): syncs
  // it, renames it over fullPath and syncs the folder. A plain file operation that needs no
  // instance, for worker threads. On failure the temporary file is removed, the old file
  // stays, one line is logged and errno tells why.
  static bool replaceFile(const std::string& tempPath, const std::string& fullPath);

  // How many copies setAside keeps.
  static constexpr int kSetAsideCopies = 5;
  // Moves (keepOriginal: copies) a file that cannot be used out of the way of the next write,
  // so whatever it still holds can be recovered. The copies are named fullPath + ".bad",
  // ".bad1", ".bad2" … up to kSetAsideCopies names, oldest first; when all are taken the
  // oldest goes and the others move down one name, so the newest copies are never
  // overwritten. Answers the copy's path, or "" (with a log line) when none could be made.
  std::string setAside(const std::string& fullPath, bool keepOriginal = false) const;

  // Makes the folder and any missing parents; true when it exists afterwards.
  bool makeDirectory(const std::string& path) const;
  // Removes the folder with everything in it; false when it is not a folder.
  bool removeDirectory(const std::string& path) const;
  bool removeFile(const std::string& path) const;
  bool rename(const std::string& folder, const std::string& oldName, const std::string& newName) const;
  bool rename(const std::string& oldFullPath, const std::string& newFullPath) const;

  // Full paths of the folder's entries, folders ending with '/', starting with the folder's
  // own "./" and "../" entries, the rest sorted by name. Empty when the folder is missing.
  std::vector<std::string> listFolder(const std::string& folder) const;

  // From the last '.' of the path, lower-cased, with the dot; "" when there is none.
  std::string extension(const std::string& path) const;

  // In-memory files over the asset root, found before the search paths (tests).
  void addVirtualFile(const std::string& relativePath, Data data);
  void clearVirtualFiles();

  // Emulates files inside the app package: the package root becomes the asset root, and
  // what is found below it is answered as prefix + the path inside the package ("assets/…").
  // Such paths can be read here but are not plain files (the zip reader cannot open them).
  // An empty root turns the mode off.
  void setPackageMode(const std::string& packageRoot, const std::string& prefix = "assets/");
  bool packageMode() const;
  std::string packagePrefix() const;
  // Whether the path names a file inside the emulated package.
  bool isPackagePath(const std::string& path) const;

 private:
  FileSystem();

  struct Resolved {
    std::string path;     // what callers see
    std::string onDisk;   // the plain file; empty for a virtual file
    const Data* virtualData = nullptr;
    bool isDirectory = false;
  };

  // Callers hold mutex_ (shared).
  bool resolve(const std::string& name, bool wantDirectory, Resolved& out) const;
  std::string toDisk(const std::string& path) const;
  std::string toPublic(const std::string& diskPath) const;
  std::string baseFolder() const;

  mutable std::shared_mutex mutex_;
  bool popups_ = true;
  std::string assetRoot_;
  std::vector<std::string> searchPaths_;
  std::map<std::string, Data> virtualFiles_;
  std::string packageRoot_;
  std::string packagePrefix_;
  mutable std::string writable_;
};

}  // namespace engine
