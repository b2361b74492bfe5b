#include "engine/platform/device.h"

#include <cstring>
#include <mutex>

namespace engine {

namespace {

struct DeviceState {
  std::mutex mutex;
  std::string languageCode = "en";
  std::string fullLocale = "en_US";
  int dpi = 320;
};

DeviceState& state() {
  static DeviceState s;
  return s;
}

struct DeviceCode {
  const char* code;
  LanguageType type;
};

// In language-type order; the first match wins, so "fil" stays ahead of "fi".
constexpr DeviceCode kDeviceCodes[] = {
    {"fr", LanguageType::French},     {"it", LanguageType::Italian},    {"de", LanguageType::German},
    {"es", LanguageType::Spanish},    {"nl", LanguageType::Dutch},      {"ru", LanguageType::Russian},
    {"ko", LanguageType::Korean},     {"ja", LanguageType::Japanese},   {"hu", LanguageType::Hungarian},
    {"pt", LanguageType::Portuguese}, {"ar", LanguageType::Arabic},     {"nb", LanguageType::Norwegian},
    {"pl", LanguageType::Polish},     {"tr", LanguageType::Turkish},    {"uk", LanguageType::Ukrainian},
    {"ro", LanguageType::Romanian},   {"bg", LanguageType::Bulgarian},  {"be", LanguageType::Belarusian},
    {"hi", LanguageType::Hindi},      {"vi", LanguageType::Vietnamese}, {"th", LanguageType::Thai},
    {"ms", LanguageType::Malay},      {"he", LanguageType::Hebrew},     {"iw", LanguageType::Hebrew},
    {"id", LanguageType::Indonesian}, {"in", LanguageType::Indonesian}, {"fil", LanguageType::Filipino},
    {"fi", LanguageType::Finnish},    {"da", LanguageType::Danish},     {"el", LanguageType::Greek},
    {"sv", LanguageType::Swedish},    {"rm", LanguageType::Romansh},    {"tl", LanguageType::Filipino},
    {"bn", LanguageType::Bengali},    {"kk", LanguageType::Kazakh},     {"cs", LanguageType::Czech},
    {"fa", LanguageType::Persian},
};

bool startsWith(const std::string& text, const char* prefix, size_t letters) {
  return text.size() >= letters && std::strncmp(text.c_str(), prefix, letters) == 0;
}

}  // namespace

void Device::setLocale(const std::string& languageCode, const std::string& fullLocale) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().languageCode = languageCode;
  state().fullLocale = fullLocale;
}

std::string Device::languageCode() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().languageCode;
}

std::string Device::fullLocale() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().fullLocale;
}

int Device::getDPI() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().dpi;
}

void Device::setDPI(int dpi) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().dpi = dpi;
}

void Device::resetDefaults() {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().languageCode = "en";
  state().fullLocale = "en_US";
  state().dpi = 320;
}

LanguageType deviceLanguageFromLocale(const std::string& code, const std::string& fullLocale) {
  if (startsWith(code, "zh", 2)) {
    const bool traditional =
        fullLocale.find("TW") != std::string::npos || fullLocale.find("Hant") != std::string::npos;
    return traditional ? LanguageType::ChineseTraditional : LanguageType::Chinese;
  }
  for (const DeviceCode& d : kDeviceCodes) {
    if (startsWith(code, d.code, std::strlen(d.code))) return d.type;
  }
  return LanguageType::English;
}

}  // namespace engine
