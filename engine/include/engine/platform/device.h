#pragma once
// What the platform tells about the device: its language and locale, and its screen density.
// The desktop build holds them as plain values; the test harness sets them per test.
#include <string>

namespace engine {

enum class LanguageType : int {
  English = 0,
  Chinese = 1,
  French = 2,
  Italian = 3,
  German = 4,
  Spanish = 5,
  Dutch = 6,
  Russian = 7,
  Korean = 8,
  Japanese = 9,
  Hungarian = 10,
  Portuguese = 11,
  Arabic = 12,
  Norwegian = 13,
  Polish = 14,
  Turkish = 15,
  Ukrainian = 16,
  Romanian = 17,
  Bulgarian = 18,
  Belarusian = 19,
  ChineseTraditional = 20,
  Hindi = 21,
  Vietnamese = 22,
  Thai = 23,
  Malay = 24,
  Hebrew = 25,
  Indonesian = 26,
  Finnish = 27,
  Danish = 28,
  Greek = 29,
  Swedish = 30,
  Romansh = 31,
  Filipino = 32,
  Bengali = 33,
  Kazakh = 34,
  Czech = 35,
  Persian = 36,
};

class Device {
 public:
  // languageCode: the platform's language code ("en", "zh", "fil", ...);
  // fullLocale: the whole locale text ("en_US", "zh_TW", "zh-Hant-HK", ...).
  static void setLocale(const std::string& languageCode, const std::string& fullLocale);
  static std::string languageCode();
  static std::string fullLocale();
  static int getDPI();
  static void setDPI(int dpi);
  // Back to "en", "en_US" and 320 dpi.
  static void resetDefaults();
};

// The device language as a language type. A code beginning with "zh" is traditional Chinese
// when the full locale contains "TW" or "Hant" (case-sensitive), else simplified Chinese.
// Other codes match the known device codes on their first two letters, except "fil", which
// is matched on three letters before "fi" is tried; "iw" is Hebrew, "in" Indonesian and "tl"
// Filipino. Anything else is English.
LanguageType deviceLanguageFromLocale(const std::string& languageCode, const std::string& fullLocale);

}  // namespace engine
