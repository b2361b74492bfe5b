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

// Builds the value from the parser's events, refusing documents nested too deeply. The parsers
// of the JSON library stop as soon as an event answers false.
class BoundedBuilder {
 public:
  explicit BoundedBuilder(json& root) : root_(root) {}

  bool null() { return put(json()); }
  bool boolean(bool v) { return put(json(v)); }
  bool number_integer(json::number_integer_t v) { return put(json(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return put(json(v)); }
  bool number_float(json::number_float_t v, const json::string_t&) { return put(json(v)); }
  bool string(json::string_t& v) { return put(json(std::move(v))); }
  bool binary(json::binary_t& v) { return put(json(std::move(v))); }
  bool start_object(std::size_t) { return open(json::object()); }
  bool key(json::string_t& k) {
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

  bool tooDeep() const { return tooDeep_; }
  std::size_t errorAt() const { return errorAt_; }

 private:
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
    place(std::move(value));
    return true;
  }
  bool open(json&& container) {
    if (static_cast<int>(stack_.size()) >= kMaxDocumentDepth) {
      tooDeep_ = true;
      return false;
    }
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
  std::vector<json*> stack_;
  json* slot_ = nullptr;
  bool tooDeep_ = false;
  std::size_t errorAt_ = 0;
};

struct Outcome {
  bool ok = false;
  bool tooDeep = false;
  std::size_t errorAt = 0;
};

Outcome decode(std::string_view text, const uint8_t* bytes, std::size_t size, bool msgpack, json& out) {
  out = json();
  json built;
  BoundedBuilder builder(built);
  Outcome outcome;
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
  outcome.tooDeep = builder.tooDeep();
  outcome.errorAt = builder.errorAt();
  if (outcome.ok) out = std::move(built);
  return outcome;
}

engine::Data readWhole(const std::string& path) { return engine::FileSystem::getInstance()->readData(path); }

}  // namespace

bool decodeJson(std::string_view text, json& out) { return decode(text, nullptr, 0, false, out).ok; }

bool decodeMsgPack(const uint8_t* data, size_t size, json& out) {
  // An empty range holds no value.
  if (!data || size == 0) {
    out = json();
    return false;
  }
  return decode({}, data, size, true, out).ok;
}

json parseJson(std::string_view text) {
  json out;
  Outcome o = decode(text, nullptr, 0, false, out);
  if (!o.ok) {
    if (o.tooDeep)
      engine::log("Invalid json: %zu bytes, nested deeper than %d levels", text.size(), kMaxDocumentDepth);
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

json loadMsgpackInZip(const std::string& zipPath, const std::string& entryName) {
  const std::string full = engine::FileSystem::getInstance()->fullPath(zipPath);
  engine::Data data;
  if (full.rfind("assets/", 0) == 0) {
    data = mellix::readZipEntry(zipPath, entryName);
  } else if (!full.empty()) {
    engine::ZipFile zip(full);
    if (zip.isOpen()) data = zip.getFileData(entryName);
  }
  if (data.isNull()) {
    engine::log("Fail to load: %s", entryName.c_str());
    return json();
  }
  json out;
  if (!decodeMsgPack(data.bytes(), data.size(), out)) engine::log("Fail to parse: %s", entryName.c_str());
  return out;
}

std::string dumpJson(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace zorva
