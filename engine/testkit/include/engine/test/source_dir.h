#pragma once
// Where a test finds the repository: CTest hands every test TM_SOURCE_DIR (cmake/Modules.cmake);
// a test binary started by hand from the repository's root finds it without.
#include <cstdlib>
#include <string>

namespace engine::test {

// The repository's root, without a trailing '/'.
inline std::string sourceDir() {
  const char* root = std::getenv("TM_SOURCE_DIR");
  return root ? root : ".";
}

// The repository's assets folder, with a trailing '/'.
inline std::string assetsDir() { return sourceDir() + "/assets/"; }

}  // namespace engine::test
