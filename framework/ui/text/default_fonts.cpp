#include "framework/ui/text/default_fonts.h"

#include "framework/services/i18n/localization.h"

namespace zorva {

bool shouldUseTTF() {
  switch (getLang()) {
    case LanguageType::Chinese:
    case LanguageType::ChineseTraditional:
    case LanguageType::Russian:
    case LanguageType::Japanese:
    case LanguageType::Korean:
      return false;
    default:
      return true;
  }
}

std::string defaultFontName() { return shouldUseTTF() ? kRegularFontFile : kSystemFontName; }

std::string defaultBoldFontName() { return shouldUseTTF() ? kBoldFontFile : kSystemBoldFontName; }

std::string defaultLightFontName() { return shouldUseTTF() ? kRegularFontFile : kSystemFontName; }

std::string defaultSystemFont() { return kSystemFontName; }

std::string defaultSystemBoldFont() { return kSystemBoldFontName; }

std::string defaultSystemLightFont() { return kSystemFontName; }

}  // namespace zorva
