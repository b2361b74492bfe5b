#include "layers.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace layers {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isSpace(s[i])) ++i;
    size_t j = i;
    while (j < s.size() && !isSpace(s[j])) ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// A prefix names a place below the root: no leading '/', no '\', no empty, "." or ".." name.
bool isTreePath(std::string_view p) {
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos) return false;
  if (p.back() == '/') p.remove_suffix(1);
  size_t i = 0;
  while (i <= p.size()) {
    const size_t j = std::min(p.find('/', i), p.size());
    const std::string_view name = p.substr(i, j - i);
    if (name.empty() || name == "." || name == "..") return false;
    i = j + 1;
  }
  return true;
}

bool covers(const Entry& e, std::string_view path) {
  return e.prefix.back() == '/' ? path.starts_with(e.prefix) : path == e.prefix;
}

// Carries a comment or a raw string literal that is still open at the end of a line.
struct LexState {
  bool inComment = false;
  std::string rawEnd;  // `)delim"` while inside a raw string literal
};

// The code of one line: comments become one space, so `// #include "x"` and the lines inside
// `/* */` hold no include. Literals are copied whole, so a "/*" inside one opens no comment.
std::string codeOf(std::string_view line, LexState& st) {
  std::string code;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    if (st.inComment || !st.rawEnd.empty()) {
      const std::string_view end = st.inComment ? std::string_view("*/") : std::string_view(st.rawEnd);
      const size_t at = line.find(end, i);
      if (at == std::string_view::npos) return code;
      if (st.inComment) code += ' ';
      st.inComment = false;
      st.rawEnd.clear();
      i = at + end.size();
      continue;
    }
    const char c = line[i];
    if (c == '/' && i + 1 < n && line[i + 1] == '/') break;
    if (c == '/' && i + 1 < n && line[i + 1] == '*') {
      st.inComment = true;
      i += 2;
      continue;
    }
    if (c == 'R' && i + 1 < n && line[i + 1] == '"') {
      const size_t open = line.find('(', i + 2);
      if (open != std::string_view::npos) {
        st.rawEnd = ")" + std::string(line.substr(i + 2, open - i - 2)) + "\"";
        i = open + 1;
        continue;
      }
    }
    // A quote after a letter or digit is a digit separator (1'000) or a literal's prefix.
    if (c == '"' || (c == '\'' && (i == 0 || !isIdentChar(line[i - 1])))) {
      size_t j = i + 1;
      while (j < n && line[j] != c) j += line[j] == '\\' ? 2 : 1;
      j = std::min(j + 1, n);
      code.append(line.substr(i, j - i));
      i = j;
      continue;
    }
    code += c;
    ++i;
  }
  return code;
}

// The path of `#include "path"`, or empty when the code is no quoted include.
std::string_view quotedInclude(std::string_view code) {
  size_t i = 0;
  auto skipSpace = [&] {
    while (i < code.size() && isSpace(code[i])) ++i;
  };
  skipSpace();
  if (i >= code.size() || code[i] != '#') return {};
  ++i;
  skipSpace();
  if (code.substr(i, 7) != "include") return {};
  i += 7;
  skipSpace();
  if (i >= code.size() || code[i] != '"') return {};
  const size_t end = code.find('"', i + 1);
  if (end == std::string_view::npos) return {};
  return code.substr(i + 1, end - i - 1);
}

bool isSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

bool isSkippedFolder(const std::string& name) {
  return name.starts_with("build") || name.starts_with('.') || name == "tests" || name == "fuzz";
}

// The file an include names, relative to the root: the one beside the including file when it
// exists there, otherwise the path read from the root.
std::string resolve(const fs::path& root, const std::string& file, std::string_view include) {
  const fs::path beside = ((root / file).parent_path() / fs::path(include)).lexically_normal();
  std::error_code ec;
  if (fs::is_regular_file(beside, ec)) {
    const fs::path rel = beside.lexically_relative(root);
    if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
  }
  return fs::path(include).lexically_normal().generic_string();
}

fs::path normalRoot(const fs::path& root) {
  std::error_code ec;
  fs::path abs = fs::absolute(root, ec).lexically_normal();
  if (!abs.has_filename()) abs = abs.parent_path();
  return abs;
}

}  // namespace

bool Table::parse(std::string_view text, std::string& error) {
  std::vector<Entry> entries;
  std::set<std::string, std::less<>> seen;
  int lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    const size_t eol = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++lineNo;
    line = line.substr(0, std::min(line.find('#'), line.size()));
    const auto w = words(line);
    if (w.empty()) continue;
    const std::string where = "line " + std::to_string(lineNo) + ": ";
    if (w.size() != 2) {
      error = where + "expected \"<rank> <path prefix>\"";
      return false;
    }
    const std::string_view rank = w[0];
    if (rank.size() > 9 || !std::all_of(rank.begin(), rank.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      error = where + "the rank \"" + std::string(rank) + "\" is not a whole number";
      return false;
    }
    if (!isTreePath(w[1])) {
      error = where + "\"" + std::string(w[1]) + "\" is not a path below the root";
      return false;
    }
    if (!seen.emplace(w[1]).second) {
      error = where + "\"" + std::string(w[1]) + "\" has a rank already";
      return false;
    }
    entries.push_back({std::stoi(std::string(rank)), std::string(w[1])});
  }
  if (entries.empty()) {
    error = "the table has no entries";
    return false;
  }
  entries_ = std::move(entries);
  return true;
}

bool Table::load(const fs::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read the layer table " + file.string();
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!parse(text.str(), error)) {
    error = file.string() + ": " + error;
    return false;
  }
  return true;
}

const Entry* Table::match(std::string_view path) const {
  const Entry* best = nullptr;
  for (const auto& e : entries_)
    if (covers(e, path) && (!best || e.prefix.size() > best->prefix.size())) best = &e;
  return best;
}

Report check(const fs::path& rootIn, const Table& table) {
  const fs::path root = normalRoot(rootIn);
  Report report;
  std::vector<std::string> files;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  if (ec) {
    report.errors.push_back("cannot walk " + root.string() + ": " + ec.message());
    return report;
  }
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) {
      report.errors.push_back("cannot walk " + root.string() + ": " + ec.message());
      break;
    }
    const fs::directory_entry& entry = *it;
    if (entry.is_directory(ec)) {
      if (isSkippedFolder(entry.path().filename().string())) it.disable_recursion_pending();
      continue;
    }
    if (!entry.is_regular_file(ec) || !isSource(entry.path())) continue;
    std::string rel = entry.path().lexically_relative(root).generic_string();
    if (table.match(rel)) files.push_back(std::move(rel));
  }
  std::sort(files.begin(), files.end());

  for (const auto& file : files) {
    std::ifstream in(root / file, std::ios::binary);
    if (!in) {
      report.errors.push_back("cannot read " + file);
      continue;
    }
    ++report.filesChecked;
    const int fileRank = table.match(file)->rank;
    LexState st;
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
      const std::string code = codeOf(line, st);
      const std::string_view include = quotedInclude(code);
      if (include.empty()) continue;
      const Entry* target = table.match(resolve(root, file, include));
      if (target && target->rank > fileRank)
        report.upward.push_back({file, lineNo, std::string(include), fileRank, target->rank});
    }
  }
  return report;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty() || args.size() > 2) {
    err << "usage: layers-check <source root> [layer table]\n";
    return 2;
  }
  const fs::path root = args[0];
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    err << "[Layers] no folder " << root.string() << "\n";
    return 2;
  }
  const fs::path tablePath = args.size() > 1 ? fs::path(args[1]) : root / "layers.txt";
  Table table;
  std::string error;
  if (!table.load(tablePath, error)) {
    err << "[Layers] " << error << "\n";
    return 2;
  }
  const Report report = check(root, table);
  for (const auto& u : report.upward)
    out << u.file << ":" << u.line << ": includes \"" << u.include << "\" of rank " << u.includeRank
        << ", above its own rank " << u.fileRank << "\n";
  for (const auto& e : report.errors) err << "[Layers] " << e << "\n";
  if (!report.errors.empty()) return 2;
  if (!report.upward.empty()) {
    err << "[Layers] " << report.upward.size() << " upward includes in " << report.filesChecked
        << " files checked against " << tablePath.string() << "\n";
    return 1;
  }
  out << "[Layers] " << report.filesChecked << " files checked against " << tablePath.string()
      << ": no upward include\n";
  return 0;
}

}  // namespace layers
