#pragma once
// The stand-in for the app's Java side: static Java methods, each known by its class, name and
// JNI signature, answered by a C++ handler. The desktop JNIEnv (desktop_env.h) looks every
// FindClass / GetStaticMethodID / CallStatic...MethodA up here, so a method that is not defined
// behaves exactly like a method the real Java side lacks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "engine/base/data.h"

namespace engine::java {

// One Java value as a handler sees it. Text is standard UTF-8; nullptr is a null reference
// (a null string or array argument, or a null result); monostate is "no value" (void).
using JValue = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string,
                            std::vector<int32_t>, Data, std::nullptr_t>;

using JavaHandler = std::function<JValue(const std::vector<JValue>& args)>;

// Thrown by a handler to make its Java method raise an exception: the call returns with the
// exception pending, as a throwing Java method would.
struct JavaException {
  std::string className = "java/lang/RuntimeException";
  std::string message;
};

struct JavaCall {
  std::string cls;
  std::string method;
  std::string signature;
  std::vector<JValue> args;  // empty for a method that was not found
  JValue result;             // monostate when the method threw or was not found
  bool found = false;
};

class JavaRegistry {
 public:
  // The one the desktop environment answers from.
  static JavaRegistry& instance();

  // Defines (or replaces) a static method. A malformed signature is refused with a log line.
  bool define(const std::string& cls, const std::string& method, const std::string& signature, JavaHandler handler);
  void remove(const std::string& cls, const std::string& method, const std::string& signature);
  // Removes every method; the call record stays (clearCalls empties it).
  void clear();

  // A class exists while at least one of its methods is defined.
  bool hasClass(const std::string& cls) const;
  std::optional<JavaHandler> find(const std::string& cls, const std::string& method,
                                  const std::string& signature) const;

  void record(JavaCall call);
  // Every method lookup and call so far, in order: a found method once per call, with its
  // arguments and result; a missing one once per failed lookup, with found == false.
  std::vector<JavaCall> calls() const;
  void clearCalls();

 private:
  using Key = std::tuple<std::string, std::string, std::string>;  // class, method, signature
  mutable std::mutex mutex_;
  std::map<Key, JavaHandler> methods_;
  std::vector<JavaCall> calls_;
};

// The parameter and result codes of a JNI method signature, e.g. "(Ljava/lang/String;I)[B"
// gives {"Ljava/lang/String;", "I"} and "[B". Nothing for a malformed signature.
struct ParsedSignature {
  std::vector<std::string> params;
  std::string result;
};
std::optional<ParsedSignature> parseSignature(const std::string& signature);

}  // namespace engine::java
