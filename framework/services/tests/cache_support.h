#pragma once
// Pieces of the picture-cache tests: waiting for the clock's next second (file change times
// count in whole seconds) and files of a given size.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace cache_test {

// Returns once the wall clock has passed into a new second, with a margin for the file
// system's coarser clock, so a file changed next is newer than every file changed before.
inline void nextSecond() {
  const std::time_t start = std::time(nullptr);
  while (std::time(nullptr) == start) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

// A file of `size` bytes; large ones stay sparse and cost no disk.
inline void sizedFile(const std::string& path, uintmax_t size) {
  std::error_code ec;
  { std::ofstream(path, std::ios::binary); }
  std::filesystem::resize_file(path, size, ec);
  ASSERT_FALSE(ec) << path << ": " << ec.message();
}

}  // namespace cache_test
