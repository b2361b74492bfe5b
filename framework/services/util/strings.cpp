#include "framework/services/util/strings.h"

#include <cstdarg>
#include <cstdio>

#include "engine/platform/file_system.h"

namespace zorva {

std::string to_string(const char* format, ...) {
  if (!format) return {};
  char buffer[128];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return {};
  return std::string(buffer);
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

void cutUtf8(std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return;
  size_t end = maxBytes;
  // Step back over continuation bytes (10xxxxxx) to the lead byte of the character cut in two,
  // at most three: a longer run is not UTF-8 and is cut where the limit falls.
  size_t back = 0;
  while (back < 3 && end - back > 0 && (static_cast<unsigned char>(text[end - back]) & 0xC0) == 0x80) ++back;
  if (back < 3 || (static_cast<unsigned char>(text[end - back]) & 0xC0) != 0x80) end -= back;
  text.resize(end);
}

std::string basename(const std::string& path) {
  const size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(0, at);
}

std::string baseFileName(const std::string& path) {
  const size_t at = path.rfind('/');
  if (at == std::string::npos || at + 1 >= path.size()) return {};
  if (engine::FileSystem::getInstance()->extension(path).empty()) return {};
  return path.substr(at + 1);
}

}  // namespace zorva
