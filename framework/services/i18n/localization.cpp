#include "framework/services/i18n/localization.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "engine/platform/settings_store.h"
#include "engine/render/sprite_frame_cache.h"
#include "framework/services/util/documents.h"

using nlohmann::json;

namespace zorva {

namespace {

constexpr int kLanguageCount = 37;
constexpr const char* kLangKey = "lang";

struct LanguageRow {
  const char* code;  // null: no table of its own
  const char* name;  // null: no native name
  bool nunito;
};

// Indexed by language type.
constexpr LanguageRow kLanguages[kLanguageCount] = {
    {"en", "English", true},
    {"zh", "简体中文", false},
    {"fr", "Français", true},
    {"it", "Italiano", true},
    {"de", "Deutsch", true},
    {"es", "Español", true},
    {"nl", "Nederlands", true},
    {"ru", "Русский", true},
    {"ko", "한국어", false},
    {"ja", "日本語", false},
    {nullptr, nullptr, true},  // Hungarian
    {"pt", "Português", true},
    {"ar", "العربية", false},
    {"nb", "Norsk", true},
    {"pl", "Polski", true},
    {"tr", "Türkçe", true},
    {"uk", "Українська", true},
    {"ro", "Română", true},
    {nullptr, nullptr, true},  // Bulgarian
    {nullptr, nullptr, true},  // Belarusian
    {"zh_TW", "繁體中文", false},
    {"hi", "हिन्दी", false},
    {"vi", "Tiếng Việt", false},
    {"th", "ภาษาไทย", false},
    {"ms", "Bahasa melayu", true},
    {"he", "עברית", false},
    {"id", "Bahasa Indonesia", false},
    {"fi", "Suomi", true},
    {"da", "Dansk", true},
    {"el", "Ελληνικά", false},
    {"sv", "Svenska", true},
    {"rm", "Rumantsch", false},
    {"fil", "Filipino", true},
    {"bn", "বাংলা", false},
    {"kk", "Қазақ тілі", true},
    {"cs", "Čeština", true},
    {"fa", "فارسی", false},
};

const std::vector<LanguageType>& builtInLangs() {
  static const std::vector<LanguageType> langs = [] {
    std::vector<LanguageType> out;
    for (int t : {0, 7, 9, 4, 31, 2, 8, 11, 5, 3, 6, 14, 20, 1}) out.push_back(static_cast<LanguageType>(t));
    return out;
  }();
  return langs;
}

struct State {
  std::vector<LanguageType> supported = builtInLangs();
  int current = -1;
  StringTable base;
  StringTable lang;
  std::string extraDir;
  std::vector<LanguageChangeListener*> listeners;
};

State& state() {
  static State s;
  return s;
}

const LanguageRow* row(LanguageType lang) {
  const int t = static_cast<int>(lang);
  return t >= 0 && t < kLanguageCount ? &kLanguages[t] : nullptr;
}

// The stored or device language, without mapping it to English; resolved once per process.
int rawLang() {
  State& s = state();
  if (s.current == -1) {
    int stored = engine::SettingsStore::getInstance()->getInt(kLangKey, -1);
    if (stored == -1)
      stored = static_cast<int>(
          engine::deviceLanguageFromLocale(engine::Device::languageCode(), engine::Device::fullLocale()));
    s.current = stored;
  }
  return s.current;
}

bool isSupported(int lang) {
  const auto& langs = state().supported;
  return std::find(langs.begin(), langs.end(), static_cast<LanguageType>(lang)) != langs.end();
}

std::string codeOf(LanguageType lang) {
  const LanguageRow* r = row(lang);
  return r && r->code ? r->code : "en";
}

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void replaceEvery(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

void loadThreeFiles(LanguageType lang, StringTable& table) {
  const std::string file = stringTableFile(lang);
  loadStringTable("mellix/" + file, table);
  loadStringTable(file, table);
  const std::string& extra = state().extraDir;
  if (!extra.empty()) loadStringTable(extra + "/" + file, table);
}

bool hasFrame(const std::string& name) {
  return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) != nullptr;
}

}  // namespace

void setSupportedLangs(const std::vector<LanguageType>& langs) { state().supported = langs; }

const std::vector<LanguageType>& getSupportedLangs() { return state().supported; }

LanguageType getLang() {
  const int raw = rawLang();
  return isSupported(raw) ? static_cast<LanguageType>(raw) : LanguageType::English;
}

std::string getLanguageCode() { return codeOf(getLang()); }

std::string getLangName(LanguageType lang) {
  const LanguageRow* r = row(lang);
  return r && r->name ? r->name : "";
}

std::string getFeedbackLang() {
  const int raw = rawLang();
  if (!isSupported(raw)) return getLanguageCode();
  switch (static_cast<LanguageType>(raw)) {
    case LanguageType::Chinese:
    case LanguageType::ChineseTraditional:
      return "zh";
    case LanguageType::Japanese:
      return "ja";
    default:
      return getLanguageCode();
  }
}

bool isSupportedByNunito(LanguageType lang) {
  const LanguageRow* r = row(lang);
  return r && r->nunito;
}

bool isRightToLeft(LanguageType lang) {
  return lang == LanguageType::Arabic || lang == LanguageType::Hebrew || lang == LanguageType::Persian;
}

void setLang(LanguageType lang) {
  if (lang == getLang()) return;
  state().current = static_cast<int>(lang);
  engine::SettingsStore* store = engine::SettingsStore::getInstance();
  store->setInt(kLangKey, static_cast<int>(lang));
  store->flush();
  loadStrings();
  // A listener may register or remove listeners while it is told.
  const std::vector<LanguageChangeListener*> listeners = state().listeners;
  for (LanguageChangeListener* l : listeners) l->onLanguageChanged();
}

void loadStrings() {
  State& s = state();
  s.base.clear();
  s.lang.clear();
  loadThreeFiles(LanguageType::English, s.base);
  const int raw = rawLang();
  if (raw != 0 && isSupported(raw)) loadThreeFiles(static_cast<LanguageType>(raw), s.lang);
}

void reloadStrings() { loadStrings(); }

void loadMellixStrings(LanguageType lang, StringTable& table) { loadStringTable("mellix/" + stringTableFile(lang), table); }

void loadStringTable(const std::string& path, StringTable& table) {
  engine::FileSystem* files = engine::FileSystem::getInstance();
  std::string source = path;
  std::string text = files->readText(source);
  if (text.empty() && endsWith(source, "ja.json")) {
    replaceEvery(source, "ja.json", "jp.json");
    text = files->readText(source);
  }
  if (text.empty()) return;
  mergeStringTable(text, table, source);
}

bool mergeStringTable(const std::string& text, StringTable& table, const std::string& source) {
  json doc;
  if (!decodeJson(text, doc)) {
    engine::log("[i18n] cannot parse the string table %s", source.c_str());
    return false;
  }
  if (!doc.is_object()) {
    engine::log("[i18n] the string table %s is not an object", source.c_str());
    return false;
  }
  size_t skipped = 0;
  for (const auto& [key, value] : doc.items()) {
    if (!value.is_string()) {
      ++skipped;
      continue;
    }
    const std::string& v = value.get_ref<const std::string&>();
    if (!v.empty()) table[key] = v;
  }
  if (skipped) engine::log("[i18n] %zu entries of %s are not texts and were skipped", skipped, source.c_str());
  return true;
}

void setExtraStringTableDir(const std::string& dir) {
  State& s = state();
  if (dir == s.extraDir) return;
  s.extraDir = dir;
  if (dir.empty()) return;
  loadStringTable(dir + "/" + stringTableFile(LanguageType::English), s.base);
  const int raw = rawLang();
  if (raw != 0 && isSupported(raw)) loadStringTable(dir + "/" + stringTableFile(static_cast<LanguageType>(raw)), s.lang);
}

std::string stringTableFile(LanguageType lang) { return "i18n/" + codeOf(lang) + ".json"; }

std::string L_STR(const std::string& key) {
  const State& s = state();
  auto it = s.lang.find(key);
  if (it != s.lang.end() && !it->second.empty()) return it->second;
  it = s.base.find(key);
  if (it != s.base.end()) return it->second;
  return key;
}

std::string L_FORMAT(const std::string& key, FormatArgs args) {
  const State& s = state();
  std::vector<std::string_view> candidates;
  auto it = s.lang.find(key);
  if (it != s.lang.end() && !it->second.empty()) candidates.push_back(it->second);
  it = s.base.find(key);
  if (it != s.base.end()) candidates.push_back(it->second);
  for (std::string_view c : candidates)
    if (auto text = checkedFormat(c, args)) return *text;
  if (auto text = checkedFormat(key, args)) return *text;
  return key;
}

std::string getLocalizedImage(const std::string& name) {
  if (name.size() < 7 || !endsWith(name, "_en.png")) return name;
  const std::string stem = name.substr(0, name.size() - 6);
  const std::string code = getLanguageCode();
  std::string candidate = stem + code + ".png";
  if (hasFrame(candidate)) return candidate;
  if (code == "ja") {
    candidate = stem + "jp.png";
    if (hasFrame(candidate)) return candidate;
  }
  return name;
}

std::string getLocalizedString(const std::unordered_map<std::string, std::string>& texts) {
  const std::string code = getLanguageCode();
  auto it = texts.find(code);
  if (it != texts.end()) return it->second;
  std::string lower = code;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  it = texts.find(lower);
  if (it != texts.end()) return it->second;
  if (lower == "ja") {
    it = texts.find("jp");
    if (it != texts.end()) return it->second;
  }
  it = texts.find("en");
  return it != texts.end() ? it->second : std::string();
}

void registerLanguageChangeListener(LanguageChangeListener* listener) { state().listeners.push_back(listener); }

void removeLanguageChangeListener(LanguageChangeListener* listener) {
  auto& list = state().listeners;
  auto it = std::find(list.begin(), list.end(), listener);
  if (it != list.end()) list.erase(it);
}

void resetLocalization() { state() = State(); }

}  // namespace zorva
