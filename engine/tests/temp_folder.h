#pragma once
// A fresh folder per test, removed afterwards, and a file system reset around it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"

namespace engine_test {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "engine-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern + "/";
    engine::FileSystem::destroyInstance();
    engine::FileSystem::getInstance()->setWritableFolder(root_ + "writable");
    engine::logcap::clear();
    engine::logcap::setEcho(false);
  }
  void TearDown() override {
    engine::FileSystem::destroyInstance();
    engine::logcap::setEcho(true);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Writes a file below the temp folder, making its folders; answers its full path.
  std::string put(const std::string& rel, const std::string& content) {
    std::filesystem::path p = root_ + rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static engine::FileSystem* files() { return engine::FileSystem::getInstance(); }

  std::string root_;
};

}  // namespace engine_test
