// The limits of the document readers hold for any bytes and any limits: a document is read
// exactly when it is well-formed and within every limit, and then it is the document the
// readers build without limits. The elements and the nesting are counted here by a parse that
// builds nothing.
//
// Input: a mode byte (even: JSON, odd: MessagePack), three bytes that choose the element,
// depth and size limits, then the document.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <limits>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "framework/services/util/documents.h"

namespace {

using nlohmann::json;

class Counter : public nlohmann::json_sax<json> {
 public:
  size_t elements = 0;
  int depth = 0;
  int deepest = 0;

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t&) override { return value(); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool value() {
    ++elements;
    return true;
  }
  bool open() {
    deepest = std::max(deepest, ++depth);
    return value();
  }
  bool close() {
    --depth;
    return true;
  }
};

// Whether the input is well-formed, with its elements and nesting counted.
bool count(bool packed, const uint8_t* data, size_t size, Counter& counter) {
  try {
    if (packed) return size > 0 && json::sax_parse(data, data + size, &counter, json::input_format_t::msgpack, true);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    return json::sax_parse(text.begin(), text.end(), &counter, json::input_format_t::json, true);
  } catch (const std::exception&) {
    return false;
  }
}

bool decode(bool packed, const uint8_t* data, size_t size, json& out, const zorva::DocumentLimits& limits) {
  if (packed) return zorva::decodeMsgPack(data, size, out, limits);
  return zorva::decodeJson(std::string_view(reinterpret_cast<const char*>(data), size), out, limits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::logcap::setEcho(false), true);
  (void)quiet;
  if (size < 4) return 0;
  const bool packed = data[0] % 2 == 1;
  zorva::DocumentLimits limits;
  limits.maxElements = data[1] % 64;
  limits.maxDepth = data[2] % 12;
  limits.maxBytes = data[3] == 0 ? std::numeric_limits<size_t>::max() : data[3] * size_t{8};
  const uint8_t* doc = data + 4;
  const size_t length = size - 4;

  const zorva::DocumentLimits none{std::numeric_limits<size_t>::max(), std::numeric_limits<size_t>::max(),
                                   zorva::kMaxDocumentDepth};
  Counter counter;
  const bool wellFormed = count(packed, doc, length, counter) && counter.deepest <= zorva::kMaxDocumentDepth;
  json whole;
  if (decode(packed, doc, length, whole, none) != wellFormed) std::abort();

  const bool fits = wellFormed && counter.elements <= limits.maxElements && counter.deepest <= limits.maxDepth &&
                    length <= limits.maxBytes;
  json limited;
  const bool read = decode(packed, doc, length, limited, limits);
  if (read != fits) std::abort();
  // Compared as text: a NaN read from the input equals nothing, itself included.
  if (read && zorva::dumpJson(limited) != zorva::dumpJson(whole)) std::abort();
  if (!read && !limited.is_null()) std::abort();
  engine::logcap::clear();
  return 0;
}
