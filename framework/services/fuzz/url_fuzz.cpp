// Incoming deep links are outside input: whatever the text, reading, changing, building and
// dumping a Url either works or throws one of its two error types.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "framework/services/net/url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Url url(text);
  try {
    (void)url.scheme();
    (void)url.host();
    (void)url.path();
    (void)url.query();
  } catch (const Url::parse_error&) {
    return 0;
  }
  try {
    const std::string built = url.build_url();
    // What was built parses again.
    Url again(built);
    (void)again.path();
    std::ostringstream dump;
    again.output(dump);
  } catch (const Url::parse_error&) {
  } catch (const Url::build_error&) {
  }
  // The setters take the same text as their own input.
  const std::string piece = text.substr(0, text.size() / 2);
  for (int which = 0; which < 6; ++which) {
    Url copy = url;
    try {
      switch (which) {
        case 0: copy.scheme(piece); break;
        case 1: copy.host(piece, static_cast<uint8_t>(size)); break;
        case 2: copy.port(piece); break;
        case 3: copy.path(piece); break;
        case 4: copy.fragment(piece); break;
        default: copy.user_info(piece); break;
      }
      (void)copy.build_url();
    } catch (const Url::parse_error&) {
    } catch (const Url::build_error&) {
    }
  }
  return 0;
}
