// What the asset generators share: their command line ("<assets folder>" writes the kept files,
// "--check <assets folder>" compares them) and the writing and comparing of kept text files.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tools {

struct GeneratorArgs {
  bool check = false;
  std::string root;  // the assets folder, ending in "/"
};

// False (with the usage line) when the command line is neither form.
inline bool parseGeneratorArgs(int argc, char** argv, GeneratorArgs& out) {
  out.check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !out.check) {
    std::fprintf(stderr, "usage: %s [--check] <assets folder>\n", argv[0]);
    return false;
  }
  out.root = std::string(argv[argc - 1]) + "/";
  return true;
}

// Writes the file, making its folder first.
inline bool writeText(const std::string& path, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

inline bool sameText(const std::string& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (kept != text) std::fprintf(stderr, "%s differs from what the generator makes\n", path.c_str());
  return kept == text;
}

}  // namespace tools
