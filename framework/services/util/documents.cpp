#include "framework/services/util/documents.h"

#include <exception>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "engine/platform/zip_file.h"
#include "platform/mellix/mellix.h"

using nlohmann::json;

namespace zorva {

namespace {

enum class Refusal { None, Malformed, TooLarge, TooManyElements, TooDeep };

// Builds the value from the parser's events within the limits. The parsers of the JSON library
// stop as soon as an event answers false, so a refused document is never built past its limit.
class BoundedBuilder {
 public:
  BoundedBuilder(json& root, const DocumentLimits& limits) : root_(root), limits_(limits) {}

  bool null() { return put(json()); }
  bool boolean(bool v) { return put(json(v)); }
  bool number_integer(json::number_integer_t v) { return put(json(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return put(json(v)); }
  bool number_float(json::number_float_t v, const json::string_t&) { return put(json(v)); }
  bool string(json::string_t& v) { return put(json(std::move(v))); }
  bool binary(json::binary_t& v) { return put(json(std::move(v))); }
  bool start_object(std::size_t) { return open(json::object()); }
  bool key(json::string_t& k) {
    if (!count()) return false;
    slot_ = &(*stack_.back())[k];
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t position, const std::string&, const json::exception&) {
    errorAt_ = position;
    return false;
  }

  Refusal refusal() const { return refusal_; }
  std::size_t errorAt() const { return errorAt_; }

 private:
  bool count() {
    if (elements_ >= limits_.maxElements) {
      refusal_ = Refusal::TooManyElements;
      return false;
    }
    ++elements_;
    return true;
  }
  // Places a value where the document expects the next one and answers where it went.
  json* place(json&& value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(value));
      return &top.back();
    }
    *slot_ = std::move(value);
    return slot_;
  }
  bool put(json&& value) {
    if (!count()) return false;
    place(std::move(value));
    return true;
  }
  bool open(json&& container) {
    if (static_cast<int>(stack_.size()) >= limits_.maxDepth) {
      refusal_ = Refusal::TooDeep;
      return false;
    }
    if (!count()) return false;
    // Pointers into the parents stay valid: a parent gets no further element while its
    // newest one is being filled.
    stack_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  json& root_;
  const DocumentLimits& limits_;
  std::vector<json*> stack_;
  json* slot_ = nullptr;
  std::size_t elements_ = 0;
  Refusal refusal_ = Refusal::None;
  std::size_t errorAt_ = 0;
};

struct Outcome {
  bool ok = false;
  Refusal refusal = Refusal::None;
  std::size_t errorAt = 0;
};

Outcome decode(std::string_view text, const uint8_t* bytes, std::size_t size, bool msgpack,
               const DocumentLimits& limits, json& out) {
  out = json();
  Outcome outcome;
  if ((msgpack ? size : text.size()) > limits.maxBytes) {
    outcome.refusal = Refusal::TooLarge;
    return outcome;
  }
  json built;
  BoundedBuilder builder(built, limits);
  try {
    if (msgpack) {
      const uint8_t* end = bytes ? bytes + size : bytes;
      outcome.ok = json::sax_parse(bytes, end, &builder, json::input_format_t::msgpack, true);
    } else {
      outcome.ok = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true);
    }
  } catch (const std::exception&) {
    outcome.ok = false;
  }
  outcome.refusal = outcome.ok ? Refusal::None : builder.refusal();
  if (!outcome.ok && outcome.refusal == Refusal::None) outcome.refusal = Refusal::Malformed;
  outcome.errorAt = builder.errorAt();
  if (outcome.ok) out = std::move(built);
  return outcome;
}

// The limit a refused document passed; empty for malformed input.
std::string limitPassed(const Outcome& o, const DocumentLimits& limits) {
  switch (o.refusal) {
    case Refusal::TooLarge: return "larger than " + std::to_string(limits.maxBytes) + " bytes";
    case Refusal::TooManyElements: return "more than " + std::to_string(limits.maxElements) + " elements";
    case Refusal::TooDeep: return "nested deeper than " + std::to_string(limits.maxDepth) + " levels";
    case Refusal::None:
    case Refusal::Malformed: break;
  }
  return {};
}

bool decodeLogged(std::string_view text, const uint8_t* bytes, std::size_t size, bool msgpack,
                  const DocumentLimits& limits, json& out) {
  const Outcome o = decode(text, bytes, size, msgpack, limits, out);
  const std::string limit = limitPassed(o, limits);
  if (!limit.empty())
    engine::log("[Documents] %s of %zu bytes refused: %s", msgpack ? "MessagePack" : "JSON",
                msgpack ? size : text.size(), limit.c_str());
  return o.ok;
}

engine::Data readWhole(const std::string& path) { return engine::FileSystem::getInstance()->readData(path); }

}  // namespace

bool decodeJson(std::string_view text, json& out, const DocumentLimits& limits) {
  return decodeLogged(text, nullptr, 0, false, limits, out);
}

bool decodeMsgPack(const uint8_t* data, size_t size, json& out, const DocumentLimits& limits) {
  // An empty range holds no value.
  if (!data || size == 0) {
    out = json();
    return false;
  }
  return decodeLogged({}, data, size, true, limits, out);
}

json parseJson(std::string_view text) {
  json out;
  const DocumentLimits limits;
  const Outcome o = decode(text, nullptr, 0, false, limits, out);
  if (!o.ok) {
    const std::string limit = limitPassed(o, limits);
    if (!limit.empty())
      engine::log("Invalid json: %zu bytes, %s", text.size(), limit.c_str());
    else
      engine::log("Invalid json: %zu bytes, error at byte %zu", text.size(), o.errorAt);
  }
  return out;
}

json parseJsonFile(const std::string& path) {
  engine::Data data = readWhole(path);
  if (data.isNull()) return json();
  json out;
  if (!decodeJson(std::string_view(reinterpret_cast<const char*>(data.bytes()), data.size()), out))
    engine::log("Fail to parse: %s", path.c_str());
  return out;
}

json parseMsgPack(const uint8_t* data, size_t size) {
  json out;
  decodeMsgPack(data, size, out);
  return out;
}

json parseMsgPackFile(const std::string& path) {
  engine::Data data = readWhole(path);
  if (data.isNull()) return json();
  json out;
  if (!decodeMsgPack(data.bytes(), data.size(), out)) engine::log("Fail to parse: %s", path.c_str());
  return out;
}

json loadMsgpackInZip(const std::string& zipPath, const std::string& entryName, const DocumentLimits& limits) {
  return MsgpackZip(zipPath).load(entryName, limits);
}

MsgpackZip::MsgpackZip(const std::string& zipPath) : zipPath_(zipPath) {
  const std::string full = engine::FileSystem::getInstance()->fullPath(zipPath);
  inPackage_ = full.rfind("assets/", 0) == 0;
  if (!inPackage_ && !full.empty()) {
    zip_ = std::make_unique<engine::ZipFile>(full);
    if (!zip_->isOpen()) zip_.reset();
  }
}

MsgpackZip::~MsgpackZip() = default;

json MsgpackZip::load(const std::string& entryName, const DocumentLimits& limits) const {
  engine::Data data;
  if (inPackage_) {
    data = mellix::readZipEntry(zipPath_, entryName);
  } else if (zip_) {
    data = zip_->getFileData(entryName, limits.maxBytes);
  }
  if (data.isNull()) {
    engine::log("Fail to load: %s", entryName.c_str());
    return json();
  }
  json out;
  const Outcome o = decode({}, data.bytes(), data.size(), true, limits, out);
  if (!o.ok) {
    const std::string limit = limitPassed(o, limits);
    if (limit.empty())
      engine::log("Fail to parse: %s", entryName.c_str());
    else
      engine::log("Fail to parse: %s: %zu bytes, %s", entryName.c_str(), data.size(), limit.c_str());
  }
  return out;
}

std::string dumpJson(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace zorva
