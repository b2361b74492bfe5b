#include "engine/platform/plist.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "xml_events.h"

namespace engine::plist {

namespace {

using nlohmann::json;

// Far deeper than any real property list; keeps hostile input from building huge stacks.
constexpr size_t kMaxDepth = 512;

bool blank(const std::string& s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

std::string trimmed(const std::string& s) {
  const char* ws = " \t\r\n";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

std::optional<json> parseInteger(const std::string& text) {
  std::string t = trimmed(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return std::nullopt;
  const char* end = t.data() + t.size();
  int64_t v = 0;
  auto r = std::from_chars(t.data(), end, v);
  if (r.ec == std::errc() && r.ptr == end) return json(v);
  uint64_t u = 0;
  r = std::from_chars(t.data(), end, u);
  if (r.ec == std::errc() && r.ptr == end) return json(u);
  return std::nullopt;
}

std::optional<json> parseReal(const std::string& text) {
  std::string t = trimmed(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return std::nullopt;
  const char* end = t.data() + t.size();
  double v = 0;
  auto r = std::from_chars(t.data(), end, v);
  if (r.ec == std::errc() && r.ptr == end) return json(v);
  return std::nullopt;
}

std::optional<json> parseBase64(const std::string& text) {
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  bool padding = false;
  for (unsigned char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else if (c == '=') { padding = true; continue; }
    else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    else return std::nullopt;
    if (padding) return std::nullopt;  // data after the padding
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(uint8_t(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  return json::binary(std::move(out));
}

class Builder : public SaxDelegate {
 public:
  // Set when the document breaks the property-list structure; the first reason is kept.
  std::string error;
  json root;
  bool haveRoot = false;

  void startElement(void*, const char* name, const char**) override {
    if (!error.empty()) return;
    if (leaf_) return fail(std::string("element <") + name + "> inside <" + leafName_ + ">");
    if (std::strcmp(name, "plist") == 0) {
      if (!stack_.empty() || haveRoot || inPlist_) return fail("misplaced <plist>");
      inPlist_ = true;
      return;
    }
    const bool isKey = std::strcmp(name, "key") == 0;
    if (isKey) {
      if (stack_.empty() || !stack_.back().value.is_object() || stack_.back().key)
        return fail("misplaced <key>");
    } else if (!canTakeValue()) {
      return fail(std::string("value <") + name + "> without a place");
    }
    if (std::strcmp(name, "dict") == 0 || std::strcmp(name, "array") == 0) {
      if (stack_.size() >= kMaxDepth) return fail("nested too deeply");
      stack_.push_back(Frame{name[0] == 'd' ? json::object() : json::array(), std::nullopt});
      return;
    }
    static const char* const kLeaves[] = {"key", "string", "integer", "real", "true", "false", "date", "data"};
    for (const char* leaf : kLeaves) {
      if (std::strcmp(name, leaf) == 0) {
        leaf_ = true;
        leafName_ = name;
        text_.clear();
        return;
      }
    }
    fail(std::string("unknown element <") + name + ">");
  }

  void endElement(void*, const char* name) override {
    if (!error.empty()) return;
    if (leaf_) {
      leaf_ = false;
      if (leafName_ == "key") {
        stack_.back().key = text_;
        return;
      }
      std::optional<json> value = leafValue();
      if (!value) return fail("bad <" + leafName_ + "> value");
      return place(std::move(*value));
    }
    if (std::strcmp(name, "plist") == 0) return;
    // A container ends (expat has checked that the tags match).
    if (stack_.empty()) return;
    if (stack_.back().key) return fail("<key> without a value");
    json value = std::move(stack_.back().value);
    stack_.pop_back();
    place(std::move(value));
  }

  void textHandler(void*, const char* text, size_t len) override {
    if (!error.empty()) return;
    std::string chunk(text, len);
    if (leaf_) {
      text_ += chunk;
      return;
    }
    if (!blank(chunk)) fail("stray text");
  }

 private:
  struct Frame {
    json value;
    std::optional<std::string> key;  // a dict's key waiting for its value
  };

  void fail(std::string reason) {
    if (error.empty()) error = std::move(reason);
  }

  bool canTakeValue() const {
    if (stack_.empty()) return !haveRoot;
    const Frame& top = stack_.back();
    return top.value.is_array() || top.key.has_value();
  }

  std::optional<json> leafValue() const {
    if (leafName_ == "string" || leafName_ == "date") return json(text_);
    if (leafName_ == "integer") return parseInteger(text_);
    if (leafName_ == "real") return parseReal(text_);
    if (leafName_ == "true") return json(true);
    if (leafName_ == "false") return json(false);
    if (leafName_ == "data") return parseBase64(text_);
    return std::nullopt;
  }

  void place(json value) {
    if (stack_.empty()) {
      root = std::move(value);
      haveRoot = true;
      return;
    }
    Frame& top = stack_.back();
    if (top.value.is_array()) {
      top.value.push_back(std::move(value));
    } else {
      top.value[*top.key] = std::move(value);
      top.key.reset();
    }
  }

  std::vector<Frame> stack_;
  bool inPlist_ = false;
  bool leaf_ = false;
  std::string leafName_;
  std::string text_;
};

json parse(const char* xml, size_t len, const std::string& source) {
  if (!xml || len == 0) return nullptr;
  Builder builder;
  detail::XmlEventOptions options;
  options.keepWhitespaceText = true;
  options.source = source.c_str();
  if (!detail::parseXml(xml, len, &builder, nullptr, options)) return nullptr;
  const char* where = source.empty() ? "buffer" : source.c_str();
  if (!builder.error.empty()) {
    log("[plist] %s is not a property list: %s", where, builder.error.c_str());
    return nullptr;
  }
  if (!builder.haveRoot) {
    log("[plist] %s holds no value", where);
    return nullptr;
  }
  return std::move(builder.root);
}

}  // namespace

nlohmann::json readFile(const std::string& path) {
  Data data = FileSystem::getInstance()->readData(path);
  return parse(reinterpret_cast<const char*>(data.bytes()), data.size(), path);
}

nlohmann::json readData(const Data& data) {
  return parse(reinterpret_cast<const char*>(data.bytes()), data.size(), "");
}

}  // namespace engine::plist
