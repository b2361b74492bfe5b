#pragma once
// The layer check: a product file may include only files of its own rank or a lower one, as the
// layer table (layers.txt at the repository root, format in its header) ranks them.
//
// Only quoted includes count (`#include "..."`); includes inside comments do not. A quoted path
// is first looked up beside the including file, then read from the root of the tree, which is
// how the project's include folders name files. Nothing here throws: failures answer false with
// a message.
#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace layers {

struct Entry {
  int rank = 0;
  std::string prefix;  // a folder ending in '/', or one file
};

class Table {
 public:
  // Reads the table's text. A line that is not "<rank> <prefix>", a prefix named twice or a
  // table without entries answers false with "line N: ..." in `error`.
  bool parse(std::string_view text, std::string& error);
  bool load(const std::filesystem::path& file, std::string& error);

  // The entry with the longest prefix that covers `path` (relative to the root, '/'-separated),
  // or null when none does.
  const Entry* match(std::string_view path) const;
  size_t size() const { return entries_.size(); }

 private:
  std::vector<Entry> entries_;
};

struct UpwardInclude {
  std::string file;     // the including file, relative to the root
  int line = 0;         // 1-based
  std::string include;  // as written between the quotes
  int fileRank = 0;
  int includeRank = 0;
};

struct Report {
  size_t filesChecked = 0;
  std::vector<UpwardInclude> upward;  // by file, then line
  std::vector<std::string> errors;    // files that could not be read
};

// Walks the .h/.hpp/.cpp/.cc files below `root` that the table covers, leaving out build*
// folders, hidden folders (.git) and tests/ and fuzz/ folders.
Report check(const std::filesystem::path& root, const Table& table);

// The program: `layers-check <root> [table]`, the table by default <root>/layers.txt. Prints one
// line per upward include and answers 1, or a one-line summary and 0; 2 when the table or a
// file cannot be read or the arguments are wrong.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace layers
