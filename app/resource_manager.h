#pragma once
// Counts the users of each sprite sheet, so that a sheet shared by two scenes or dialogs is loaded
// once and dropped after its last user lets it go. A sheet is named by its base name: its frames
// are base + ".plist" and its texture base + ".png". GL thread only.
#include <map>
#include <string>
#include <vector>

class ResourceManager {
 public:
  // Made on first use and kept for the life of the process.
  static ResourceManager* shared();

  // The first request loads the sheet into the sprite-frame and texture caches, synchronously;
  // later ones only count. A missing file is reported by the caches and still counts, so the
  // matching release stays balanced.
  void requestResource(const std::string& name);
  // The last release takes the sheet out of both caches. A release of a sheet nobody requested
  // through here does nothing: the sheet may be in use by someone who loaded it directly.
  void releaseResource(const std::string& name);

  // Each name in list order.
  void requestResources(const std::vector<std::string>& names);
  void releaseResources(const std::vector<std::string>& names);

 private:
  ResourceManager() = default;

  std::map<std::string, int> counts_;  // base name -> requests not yet released (always above 0)
};
