#pragma once
// Languages, the current language and the string tables behind every visible text.
//
// The game offers an ordered list of languages. The current language is read once per process
// from the setting "lang" (or, when that is unset, from the device) and counts as English when
// it is not on the offered list. Texts are looked up by key in the current language's table,
// then in the English one, then the key itself is shown. Tables are JSON objects of key -> text
// read from "i18n/<code>.json", merged in this order: under "mellix/", plain, and under an extra
// folder (a downloaded event's), later files overriding earlier ones key by key.
//
// Process-wide state, GL thread only.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/device.h"
#include "framework/services/text/checked_format.h"

namespace zorva {

using LanguageType = engine::LanguageType;
using StringTable = std::unordered_map<std::string, std::string>;

// Told after the current language changed and the tables were reloaded.
class LanguageChangeListener {
 public:
  virtual void onLanguageChanged() = 0;

 protected:
  ~LanguageChangeListener() = default;
};

// The language chooser's list, in its order. Replacing it does not reload the tables.
void setSupportedLangs(const std::vector<LanguageType>& langs);
const std::vector<LanguageType>& getSupportedLangs();

// The current language: the stored or device language when it is offered, else English.
LanguageType getLang();
// The code of getLang() ("en", "zh_TW", ...); "en" for a language without a code.
std::string getLanguageCode();
// The language's own name ("Deutsch"); empty for a language without one.
std::string getLangName(LanguageType lang);
// The code the feedback service expects: "zh" for both Chinese, "ja" for Japanese.
std::string getFeedbackLang();
bool isSupportedByNunito(LanguageType lang);
// Arabic, Hebrew and Persian are written right to left.
bool isRightToLeft(LanguageType lang);

// Changes the language: stores "lang" and flushes, reloads the tables and tells the listeners
// (the game registers one at launch that marks the user information for upload). Choosing the
// current language does nothing.
void setLang(LanguageType lang);

// (Re)builds the English table and the current language's table.
void loadStrings();
void reloadStrings();
// Merges "mellix/" + the language's table file into the table.
void loadMellixStrings(LanguageType lang, StringTable& table);
// Merges one table file into the table; a "ja.json" that reads empty is looked for as "jp.json".
void loadStringTable(const std::string& path, StringTable& table);
// Merges the members of one table document (JSON text) into the table; answers whether the text
// was a well-formed table. Members whose value is not a text, or is empty, are skipped.
bool mergeStringTable(const std::string& text, StringTable& table, const std::string& source);
// A further folder of tables, merged at once and included by every later loadStrings.
void setExtraStringTableDir(const std::string& dir);

// The file name of a language's table: "i18n/<code>.json", English for a language without code.
std::string stringTableFile(LanguageType lang);

// The text of a key: current language, else English, else the key.
std::string L_STR(const std::string& key);
// The text of a key used as a pattern for the given values (see checked_format.h). A translated
// pattern that does not fit them falls back to the English text, then to the key.
std::string L_FORMAT(const std::string& key, FormatArgs args);

// A sprite-frame name ending in "_en.png" in the current language's variant, when such a frame
// is loaded ("_ja" also tries "_jp"); otherwise the name unchanged.
std::string getLocalizedImage(const std::string& name);
// The entry of a map language code -> text for the current language, else for its lower-cased
// code ("ja" also tries "jp"), else for "en", else empty.
std::string getLocalizedString(const std::unordered_map<std::string, std::string>& texts);

void registerLanguageChangeListener(LanguageChangeListener* listener);
void removeLanguageChangeListener(LanguageChangeListener* listener);

// Forgets the resolved language, both tables, the extra folder and the listeners, and restores
// the built-in language list: the state of a fresh process.
void resetLocalization();

}  // namespace zorva
