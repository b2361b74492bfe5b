// Translated and downloaded patterns are outside input: whatever the pattern, the checked
// formatter answers a text or "does not fit", and never reads a value of another type.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/services/text/checked_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view pattern(reinterpret_cast<const char*>(data), size);
  (void)zorva::checkedFormat(pattern, {});
  (void)zorva::checkedFormat(pattern, {7, "text", 2.5, -3});
  (void)zorva::checkedFormat(pattern, {"a", "b"});
  return 0;
}
