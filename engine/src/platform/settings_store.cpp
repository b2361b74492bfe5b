#include "engine/platform/settings_store.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/base/data.h"
#include "engine/base/log.h"
#include "engine/platform/file_system.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace engine {

namespace {

std::mutex g_instanceMutex;
std::unique_ptr<SettingsStore> g_instance;

constexpr const char* kFileName = "settings.json";

std::string trimmed(const std::string& s) {
  const char* ws = " \t\r\n";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

bool parseDouble(const std::string& text, double& out) {
  std::string t = trimmed(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  auto r = std::from_chars(t.data(), t.data() + t.size(), out);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

bool doubleToInt(double d, int& out) {
  if (std::isnan(d)) return false;
  if (d >= static_cast<double>(std::numeric_limits<int>::max()))
    out = std::numeric_limits<int>::max();
  else if (d <= static_cast<double>(std::numeric_limits<int>::min()))
    out = std::numeric_limits<int>::min();
  else
    out = static_cast<int>(d);
  return true;
}

float doubleToFloat(double d) {
  if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

template <class T>
std::string shortest(T v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

const char* typeName(size_t index) {
  static const char* const kNames[] = {"bool", "int", "float", "double", "string"};
  return kNames[index];
}

}  // namespace

SettingsStore* SettingsStore::getInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (!g_instance) {
    g_instance.reset(new SettingsStore(FileSystem::getInstance()->writableFolder() + kFileName));
    g_instance->load();
  }
  return g_instance.get();
}

void SettingsStore::destroyInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  if (g_instance) g_instance->flush();
  g_instance.reset();
}

void SettingsStore::killInstance() {
  std::lock_guard<std::mutex> lock(g_instanceMutex);
  g_instance.reset();
}

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {}

std::string SettingsStore::filePath() const { return path_; }

std::string SettingsStore::setAside(bool keepOriginal) const {
  const std::string kept = FileSystem::getInstance()->setAside(path_, keepOriginal);
  return kept.empty() ? std::string("nowhere") : kept;
}

void SettingsStore::load() {
  std::error_code ec;
  if (!fs::exists(path_, ec)) return;  // a fresh install
  // C stdio rather than a stream: stream reads may throw on an I/O error.
  std::string text;
  std::FILE* f = std::fopen(path_.c_str(), "rb");
  bool readable = f != nullptr;
  if (f) {
    char buf[16 * 1024];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    readable = !std::ferror(f);
    std::fclose(f);
  }
  if (!readable) {
    const std::string kept = setAside(false);
    log("[SettingsStore] cannot read %s; kept it as %s and started empty", path_.c_str(), kept.c_str());
    return;
  }
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    const std::string kept = setAside(false);
    log("[SettingsStore] %s is not a settings file; kept it as %s and started empty", path_.c_str(),
        kept.c_str());
    return;
  }
  size_t skipped = 0;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const json& entry = it.value();
    const json* t = entry.is_object() && entry.contains("t") ? &entry["t"] : nullptr;
    const json* v = entry.is_object() && entry.contains("v") ? &entry["v"] : nullptr;
    if (!t || !v || !t->is_string()) {
      ++skipped;
      continue;
    }
    const std::string& type = t->get_ref<const std::string&>();
    if (type == "bool" && v->is_boolean()) {
      values_[it.key()] = v->get<bool>();
    } else if (type == "int" && v->is_number_integer() && !v->is_number_unsigned() &&
               v->get<int64_t>() >= std::numeric_limits<int>::min() &&
               v->get<int64_t>() <= std::numeric_limits<int>::max()) {
      values_[it.key()] = static_cast<int>(v->get<int64_t>());
    } else if (type == "int" && v->is_number_unsigned() &&
               v->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())) {
      values_[it.key()] = static_cast<int>(v->get<uint64_t>());
    } else if ((type == "float" || type == "double") && v->is_null()) {
      // JSON has no NaN or infinity; the writer turns them into null.
      if (type == "float")
        values_[it.key()] = std::numeric_limits<float>::quiet_NaN();
      else
        values_[it.key()] = std::numeric_limits<double>::quiet_NaN();
    } else if (type == "float" && v->is_number()) {
      values_[it.key()] = doubleToFloat(v->get<double>());
    } else if (type == "double" && v->is_number()) {
      values_[it.key()] = v->get<double>();
    } else if (type == "string" && v->is_string()) {
      values_[it.key()] = v->get<std::string>();
    } else {
      ++skipped;
    }
  }
  if (skipped > 0) {
    const std::string kept = setAside(true);
    log("[SettingsStore] %zu unreadable entries in %s were skipped; a copy of the file was kept as %s", skipped,
        path_.c_str(), kept.c_str());
  }
}

bool SettingsStore::lookup(const char* key, Value& out) const {
  if (!key) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  out = it->second;
  return true;
}

bool SettingsStore::getBool(const char* key, bool def) const {
  Value v;
  if (!lookup(key, v)) return def;
  switch (v.index()) {
    case 0: return std::get<bool>(v);
    case 1: return std::get<int>(v) != 0;
    case 2: return std::get<float>(v) != 0;
    case 3: return std::get<double>(v) != 0;
    default: {
      const std::string t = trimmed(std::get<std::string>(v));
      if (t == "true") return true;
      if (t == "false") return false;
      double d = 0;
      return parseDouble(t, d) ? d != 0 : def;
    }
  }
}

int SettingsStore::getInt(const char* key, int def) const {
  Value v;
  if (!lookup(key, v)) return def;
  int out = def;
  switch (v.index()) {
    case 0: return std::get<bool>(v) ? 1 : 0;
    case 1: return std::get<int>(v);
    case 2: return doubleToInt(std::get<float>(v), out) ? out : def;
    case 3: return doubleToInt(std::get<double>(v), out) ? out : def;
    default: {
      const std::string t = trimmed(std::get<std::string>(v));
      if (t == "true") return 1;
      if (t == "false") return 0;
      auto r = std::from_chars(t.data(), t.data() + t.size(), out);
      if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return out;
      double d = 0;
      return parseDouble(t, d) && doubleToInt(d, out) ? out : def;
    }
  }
}

double SettingsStore::getDouble(const char* key, double def) const {
  Value v;
  if (!lookup(key, v)) return def;
  switch (v.index()) {
    case 0: return std::get<bool>(v) ? 1 : 0;
    case 1: return std::get<int>(v);
    case 2: return std::get<float>(v);
    case 3: return std::get<double>(v);
    default: {
      const std::string t = trimmed(std::get<std::string>(v));
      if (t == "true") return 1;
      if (t == "false") return 0;
      double d = 0;
      return parseDouble(t, d) ? d : def;
    }
  }
}

float SettingsStore::getFloat(const char* key, float def) const {
  Value v;
  if (!lookup(key, v)) return def;
  if (v.index() == 2) return std::get<float>(v);
  return doubleToFloat(getDouble(key, def));
}

std::string SettingsStore::getString(const char* key, const std::string& def) const {
  Value v;
  if (!lookup(key, v)) return def;
  switch (v.index()) {
    case 0: return std::get<bool>(v) ? "true" : "false";
    case 1: return std::to_string(std::get<int>(v));
    case 2: return shortest(std::get<float>(v));
    case 3: return shortest(std::get<double>(v));
    default: return std::get<std::string>(v);
  }
}

void SettingsStore::set(const char* key, Value value) {
  if (!key) return;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return;
  values_[key] = std::move(value);
  dirty_ = true;
}

void SettingsStore::setBool(const char* key, bool value) { set(key, Value(std::in_place_index<0>, value)); }
void SettingsStore::setInt(const char* key, int value) { set(key, Value(std::in_place_index<1>, value)); }
void SettingsStore::setFloat(const char* key, float value) { set(key, Value(std::in_place_index<2>, value)); }
void SettingsStore::setDouble(const char* key, double value) { set(key, Value(std::in_place_index<3>, value)); }
void SettingsStore::setString(const char* key, const std::string& value) {
  set(key, Value(std::in_place_index<4>, value));
}

void SettingsStore::remove(const char* key) {
  if (!key) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (values_.erase(key) > 0) dirty_ = true;
}

void SettingsStore::clearAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!values_.empty()) dirty_ = true;
  values_.clear();
}

bool SettingsStore::hasKey(const char* key) const {
  if (!key) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return values_.count(key) > 0;
}

void SettingsStore::flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!dirty_) return;
  json doc = json::object();
  for (const auto& [key, value] : values_) {
    json v;
    std::visit([&v](const auto& x) { v = x; }, value);
    doc[key] = {{"t", typeName(value.index())}, {"v", std::move(v)}};
  }
  const std::string text = doc.dump(1, ' ', false, json::error_handler_t::replace);
  if (FileSystem::getInstance()->writeText(text, path_)) dirty_ = false;
}

}  // namespace engine
