#pragma once
// The game's fonts by language. Most languages use the bundled TrueType files; Chinese (simple
// and traditional), Russian, Japanese and Korean use the platform's system fonts instead.
#include <string>

namespace zorva {

// The platform's default system font.
inline constexpr const char* kSystemFontName = "";
// The platform's medium system font family.
inline constexpr const char* kSystemBoldFontName = "sans-serif-medium";
inline constexpr const char* kRegularFontFile = "fonts/Roboto-Regular.ttf";
inline constexpr const char* kBoldFontFile = "fonts/Roboto-Bold.ttf";

// False for the system-font languages of the current language, true otherwise.
bool shouldUseTTF();

// The TrueType files, or the system font names in the system-font languages.
std::string defaultFontName();       // "fonts/Roboto-Regular.ttf" or ""
std::string defaultBoldFontName();   // "fonts/Roboto-Bold.ttf" or "sans-serif-medium"
std::string defaultLightFontName();  // "fonts/Roboto-Regular.ttf" or ""

std::string defaultSystemFont();       // ""
std::string defaultSystemBoldFont();   // "sans-serif-medium"
std::string defaultSystemLightFont();  // ""

}  // namespace zorva
