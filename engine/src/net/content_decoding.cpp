#include "content_decoding.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>

namespace engine::net::detail {

namespace {

std::string lowerTrimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// windowBits: 16 + 15 for gzip, 15 for zlib-wrapped deflate, -15 for raw deflate.
DecodeResult inflateAll(int windowBits, const char* in, size_t size, size_t maxOut, std::vector<char>& out) {
  out.clear();
  z_stream zs{};
  if (inflateInit2(&zs, windowBits) != Z_OK) return DecodeResult::Invalid;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
  DecodeResult result = DecodeResult::Invalid;
  size_t remaining = size;
  char buffer[16384];
  bool ended = false;
  while (true) {
    // zlib counts in uInt; feed large bodies in slices.
    if (zs.avail_in == 0 && remaining > 0) {
      uInt slice = static_cast<uInt>(std::min<size_t>(remaining, 1u << 30));
      zs.avail_in = slice;
      remaining -= slice;
    }
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    int rc = inflate(&zs, Z_NO_FLUSH);
    size_t produced = sizeof buffer - zs.avail_out;
    if (produced > maxOut - out.size()) {
      result = DecodeResult::TooLarge;
      break;
    }
    out.insert(out.end(), buffer, buffer + produced);
    if (rc == Z_STREAM_END) {
      if (zs.avail_in == 0 && remaining == 0) {
        ended = true;
        break;
      }
      // Another gzip member follows; anything else after the end is not a valid body.
      if (windowBits <= 15 || inflateReset(&zs) != Z_OK) break;
      continue;
    }
    if (rc == Z_BUF_ERROR && zs.avail_in == 0 && remaining == 0) break;  // input ended early
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
  }
  inflateEnd(&zs);
  if (ended) return DecodeResult::Ok;
  out.clear();
  return result;
}

}  // namespace

DecodeResult decodeContent(std::string_view encoding, const char* in, size_t size, size_t maxOut,
                           std::vector<char>& out) {
  std::string enc = lowerTrimmed(encoding);
  out.clear();
  if (enc.empty() || enc == "identity") {
    if (size > maxOut) return DecodeResult::TooLarge;
    out.assign(in, in + size);
    return DecodeResult::Ok;
  }
  // An empty body (a reply to HEAD, a 204) carries nothing to decode.
  if (size == 0 && (enc == "gzip" || enc == "x-gzip" || enc == "deflate")) return DecodeResult::Ok;
  if (enc == "gzip" || enc == "x-gzip") return inflateAll(16 + MAX_WBITS, in, size, maxOut, out);
  if (enc == "deflate") {
    // Servers send "deflate" both zlib-wrapped, as the standard says, and raw.
    DecodeResult r = inflateAll(MAX_WBITS, in, size, maxOut, out);
    if (r == DecodeResult::Invalid) r = inflateAll(-MAX_WBITS, in, size, maxOut, out);
    return r;
  }
  return DecodeResult::Unsupported;
}

const char* describe(DecodeResult result) {
  switch (result) {
    case DecodeResult::Ok: return "ok";
    case DecodeResult::Unsupported: return "unsupported content encoding";
    case DecodeResult::Invalid: return "invalid compressed body";
    case DecodeResult::TooLarge: return "decoded body too large";
  }
  return "?";
}

}  // namespace engine::net::detail
