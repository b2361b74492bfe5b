#pragma once
// Decoding of a reply body sent with a Content-Encoding, bounded in output size so that a
// small compressed body cannot expand without limit.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::net::detail {

enum class DecodeResult { Ok, Unsupported, Invalid, TooLarge };

// Decodes `in` as sent with `encoding` ("gzip", "x-gzip", "deflate", "identity" or empty),
// appending to `out` no more than `maxOut` bytes. Several gzip members in a row are one body.
// On any result but Ok, `out` holds nothing useful.
DecodeResult decodeContent(std::string_view encoding, const char* in, size_t size, size_t maxOut,
                           std::vector<char>& out);

const char* describe(DecodeResult result);

}  // namespace engine::net::detail
