#include "host/java_registry.h"

#include <string_view>

#include "engine/base/log.h"

namespace engine::java {

namespace {

// One field type at s[i]: a primitive code, "L<class>;" or any number of "[" before one.
bool parseType(const std::string& s, size_t& i, bool allowVoid, std::string& out) {
  const size_t start = i;
  while (i < s.size() && s[i] == '[') ++i;
  if (i >= s.size()) return false;
  const bool array = i > start;
  const char c = s[i];
  if (c == 'L') {
    const size_t end = s.find(';', i);
    if (end == std::string::npos || end == i + 1) return false;
    i = end + 1;
  } else if (c == 'V') {
    if (array || !allowVoid) return false;
    ++i;
  } else if (std::string_view("ZBCSIJFD").find(c) != std::string_view::npos) {
    ++i;
  } else {
    return false;
  }
  out = s.substr(start, i - start);
  return true;
}

}  // namespace

std::optional<ParsedSignature> parseSignature(const std::string& signature) {
  if (signature.empty() || signature[0] != '(') return std::nullopt;
  ParsedSignature parsed;
  size_t i = 1;
  while (i < signature.size() && signature[i] != ')') {
    std::string code;
    if (!parseType(signature, i, false, code)) return std::nullopt;
    parsed.params.push_back(std::move(code));
  }
  if (i >= signature.size()) return std::nullopt;
  ++i;  // ')'
  if (!parseType(signature, i, true, parsed.result) || i != signature.size()) return std::nullopt;
  return parsed;
}

JavaRegistry& JavaRegistry::instance() {
  static JavaRegistry* registry = new JavaRegistry();  // lives for the process, like the Java side
  return *registry;
}

bool JavaRegistry::define(const std::string& cls, const std::string& method, const std::string& signature,
                          JavaHandler handler) {
  if (cls.empty() || method.empty() || !parseSignature(signature) || !handler) {
    log("JavaRegistry: refused %s.%s %s (empty name, bad signature or no handler)", cls.c_str(), method.c_str(),
        signature.c_str());
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  methods_[Key{cls, method, signature}] = std::move(handler);
  return true;
}

void JavaRegistry::remove(const std::string& cls, const std::string& method, const std::string& signature) {
  std::lock_guard<std::mutex> lock(mutex_);
  methods_.erase(Key{cls, method, signature});
}

void JavaRegistry::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  methods_.clear();
}

bool JavaRegistry::hasClass(const std::string& cls) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = methods_.lower_bound(Key{cls, "", ""});
  return it != methods_.end() && std::get<0>(it->first) == cls;
}

std::optional<JavaHandler> JavaRegistry::find(const std::string& cls, const std::string& method,
                                              const std::string& signature) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = methods_.find(Key{cls, method, signature});
  if (it == methods_.end()) return std::nullopt;
  return it->second;
}

void JavaRegistry::record(JavaCall call) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(std::move(call));
}

std::vector<JavaCall> JavaRegistry::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

void JavaRegistry::clearCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

}  // namespace engine::java
