#pragma once
// Remembers which missing font files were already logged, so each is logged once.
#include <string>

namespace engine::detail {

// True the first time the file is reported.
bool firstReportOfMissingFont(const std::string& file);
void forgetMissingFonts();

}  // namespace engine::detail
