// Text from the Java side and text handed to it: any bytes convert without a fault, what goes to
// the JVM is always well-formed modified UTF-8, and what comes back is well-formed UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/jni/jni_helper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine::jni;
  const std::string_view in(reinterpret_cast<const char*>(data), size);

  const std::string toJava = toModifiedUtf8(in);
  for (unsigned char c : toJava)
    if (c == 0 || c >= 0xF0) __builtin_trap();  // no raw NUL, no four-byte form
  const std::string back = fromModifiedUtf8(toJava);
  if (toModifiedUtf8(back) != toJava) __builtin_trap();

  // Whatever a Java side hands out decodes to UTF-8 that survives a round trip unchanged.
  const std::string fromJava = fromModifiedUtf8(in);
  if (fromModifiedUtf8(toModifiedUtf8(fromJava)) != fromJava) __builtin_trap();
  return 0;
}
