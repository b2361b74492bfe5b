#pragma once
// The key-value settings store: one typed value per key, held in memory and kept in the file
// "settings.json" of the writable folder, as {"key": {"t": "bool"|"int"|"float"|"double"|
// "string", "v": value}}. The file is read on first use; flush() writes it (through a
// temporary file and a rename), and so does an orderly shutdown (destroyInstance). Changes
// not written when the process dies are lost.
//
// A read with another type than the stored one converts and never fails: bool <-> numbers as
// 0/1, numbers <-> decimal text, bool -> "true"/"false"; text that does not convert gives the
// default. A settings file that cannot be read or parsed is set aside (FileSystem::setAside:
// "settings.json.bad", then ".bad1", ".bad2", ..., the newest few kept) and the store starts
// empty; entries that cannot be understood are skipped, and a copy of the file is set aside
// the same way. Meant for the GL thread.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

namespace engine {

class SettingsStore {
 public:
  static SettingsStore* getInstance();
  // Orderly shutdown: writes what is not yet written, then drops the instance.
  static void destroyInstance();
  // A killed process: drops the instance without writing anything.
  static void killInstance();

  bool getBool(const char* key, bool def = false) const;
  int getInt(const char* key, int def = 0) const;
  float getFloat(const char* key, float def = 0) const;
  double getDouble(const char* key, double def = 0) const;
  std::string getString(const char* key, const std::string& def = "") const;

  void setBool(const char* key, bool value);
  void setInt(const char* key, int value);
  void setFloat(const char* key, float value);
  void setDouble(const char* key, double value);
  void setString(const char* key, const std::string& value);

  void remove(const char* key);
  void clearAll();
  // Writes the store when it changed since the last write.
  void flush();
  bool hasKey(const char* key) const;
  std::string filePath() const;

 private:
  using Value = std::variant<bool, int, float, double, std::string>;

  explicit SettingsStore(std::string path);
  void load();
  void set(const char* key, Value value);
  bool lookup(const char* key, Value& out) const;
  // Moves (or copies) the file aside; answers where it went.
  std::string setAside(bool keepOriginal) const;

  mutable std::mutex mutex_;
  std::string path_;
  std::map<std::string, Value> values_;
  bool dirty_ = false;
};

}  // namespace engine
