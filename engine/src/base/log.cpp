#include "engine/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {

// The capture is bounded so a chatty long run cannot grow without limit.
constexpr size_t kMaxCaptured = 20000;

struct Capture {
  std::mutex mutex;
  std::vector<LogLine> lines;
  bool echo = true;
};

Capture& capture() {
  static Capture* c = new Capture();  // lives for the process; logging may happen during exit
  return *c;
}

std::string vformat(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  return out;
}

void record(LogChannel channel, std::string tag, std::string text) {
  Capture& c = capture();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (c.echo) {
    if (channel == LogChannel::Android)
      std::fprintf(stderr, "[%s] %s\n", tag.c_str(), text.c_str());
    else
      std::fprintf(stderr, "%s\n", text.c_str());
  }
  if (c.lines.size() >= kMaxCaptured) c.lines.erase(c.lines.begin(), c.lines.begin() + kMaxCaptured / 2);
  c.lines.push_back({channel, std::move(tag), std::move(text)});
}

}  // namespace

void log(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = vformat(fmt, args);
  va_end(args);
  record(LogChannel::Engine, "", std::move(text));
}

void androidLog(int priority, const char* tag, const char* fmt, ...) {
  (void)priority;
  va_list args;
  va_start(args, fmt);
  std::string text = vformat(fmt, args);
  va_end(args);
  record(LogChannel::Android, tag ? tag : "", std::move(text));
}

void logText(std::string_view text) { record(LogChannel::Engine, "", std::string(text)); }

namespace logcap {

std::vector<LogLine> lines() {
  Capture& c = capture();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.lines;
}

void clear() {
  Capture& c = capture();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.lines.clear();
}

size_t count(std::string_view fragment) {
  Capture& c = capture();
  std::lock_guard<std::mutex> lock(c.mutex);
  size_t n = 0;
  for (const auto& l : c.lines)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

bool contains(std::string_view fragment) { return count(fragment) > 0; }

void setEcho(bool echo) {
  Capture& c = capture();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.echo = echo;
}

}  // namespace logcap
}  // namespace engine
