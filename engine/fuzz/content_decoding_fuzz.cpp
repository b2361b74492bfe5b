// Reply bodies from the network through the content decoder: never crashes, never returns more
// than the limit, and leaves nothing behind on failure.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/content_decoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine::net::detail;
  static const char* const kEncodings[] = {"gzip", "deflate", "identity", "x-gzip", "br"};
  if (size == 0) return 0;
  const char* encoding = kEncodings[data[0] % 5];
  const size_t limit = size_t{1} << (10 + (data[0] >> 4) % 8);  // 1 KiB to 128 KiB
  std::vector<char> out;
  DecodeResult r = decodeContent(encoding, reinterpret_cast<const char*>(data + 1), size - 1, limit, out);
  if (r == DecodeResult::Ok && out.size() > limit) std::abort();
  if (r != DecodeResult::Ok && !out.empty()) std::abort();
  return 0;
}
