#pragma once
// The engine's log and the Android log. Both write to stderr and to a capture that tests read.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

#if defined(__GNUC__)
#define ENGINE_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define ENGINE_PRINTF(fmt, args)
#endif

enum class LogChannel { Engine, Android };

// Android log priorities, as the platform numbers them.
enum AndroidLogPriority { kLogVerbose = 2, kLogDebug = 3, kLogInfo = 4, kLogWarn = 5, kLogError = 6 };

struct LogLine {
  LogChannel channel;
  std::string tag;
  std::string text;
};

void log(const char* fmt, ...) ENGINE_PRINTF(1, 2);
void androidLog(int priority, const char* tag, const char* fmt, ...) ENGINE_PRINTF(3, 4);
// Writes a message as it stands, with no format expansion.
void logText(std::string_view text);

namespace logcap {
std::vector<LogLine> lines();
void clear();
bool contains(std::string_view fragment);
size_t count(std::string_view fragment);
// Quiet mode keeps lines out of stderr (the capture still records them).
void setEcho(bool echo);
}  // namespace logcap

}  // namespace engine
