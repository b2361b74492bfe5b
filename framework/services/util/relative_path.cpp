#include "framework/services/util/relative_path.h"

namespace zorva {

bool isSafeRelativePath(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
  // A colon in the first segment is a drive ("C:") or a scheme; neither is relative.
  const std::string_view first = name.substr(0, name.find('/'));
  if (first.find(':') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace zorva
