#pragma once
// Calls into the app's Java side through the real JNI interface.
//
// Every call looks its class and static method up by name and by a signature composed from the
// C++ argument and result types, so a caller writes
//     Helper::callStatic<std::string>("com/example/App", "getName");
// and the code that runs here is the code that runs on a device. A class or method the Java side
// does not have is not an error for the caller: the call is logged and the result type's zero
// value comes back (false, 0, 0.0, empty text, empty array, null data). Every JNI call that can
// raise a Java exception is followed by a check that clears it, so no exception ever stays
// pending when control returns to native code.
//
// Text crosses JNI in the JVM's "modified UTF-8": U+0000 as the two bytes C0 80, and characters
// outside the Basic Multilingual Plane as a UTF-16 surrogate pair, each half in three bytes.
// Native code uses standard UTF-8; every string is converted on the way in and out.
#include <jni.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/base/data.h"

namespace engine::jni {

// The engine's own Java helper class for device queries (display-cutout insets).
inline constexpr const char* kEngineHelperClass = "org/engine/lib/EngineHelper";

// Standard UTF-8 to modified UTF-8 and back. Malformed input becomes U+FFFD, one per bad byte,
// so what reaches the JVM is always well formed.
std::string toModifiedUtf8(std::string_view utf8);
std::string fromModifiedUtf8(std::string_view modifiedUtf8);

// A Java string as UTF-8; a null reference (or a string the JVM cannot hand out) reads as "".
std::string toStdString(JNIEnv* env, jstring text);
// A new local Java string; null when it cannot be made (the exception is cleared and logged).
jstring newJavaString(JNIEnv* env, std::string_view utf8);
// The null Java string, for a text result that is absent rather than empty.
jstring nullJavaString();
// Copies of Java arrays; a null reference gives null data / an empty vector. The byte array's
// elements are released without copying back.
Data byteArrayToData(JNIEnv* env, jbyteArray array);
std::vector<int32_t> intArrayToVector(JNIEnv* env, jintArray array);
// Clears a pending Java exception, logging `context`; true when there was one.
bool clearException(JNIEnv* env, std::string_view context);

namespace detail {

template <class>
inline constexpr bool kAlwaysFalse = false;

// Text arguments may be given as std::string, std::string_view, const char* or a literal.
template <class T>
using ArgType = std::conditional_t<std::is_convertible_v<const T&, std::string_view>, std::string,
                                   std::decay_t<T>>;

template <class T>
constexpr std::string_view typeCode() {
  if constexpr (std::is_void_v<T>) return "V";
  else if constexpr (std::is_same_v<T, bool>) return "Z";
  else if constexpr (std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) == 4) return "I";
  else if constexpr (std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) == 8) return "J";
  else if constexpr (std::is_same_v<T, float>) return "F";
  else if constexpr (std::is_same_v<T, double>) return "D";
  else if constexpr (std::is_same_v<T, std::string>) return "Ljava/lang/String;";
  else if constexpr (std::is_same_v<T, std::vector<int32_t>>) return "[I";
  else if constexpr (std::is_same_v<T, Data>) return "[B";
  else static_assert(kAlwaysFalse<T>, "no JNI type for this C++ type");
}

template <class T>
inline constexpr bool kIsArgType =
    std::is_same_v<T, bool> || (std::is_integral_v<T> && std::is_signed_v<T> && (sizeof(T) == 4 || sizeof(T) == 8)) ||
    std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::string>;

// One static call in progress: owns the class reference and the argument strings, and
// deletes them when it goes out of scope.
class StaticCall {
 public:
  StaticCall(std::string_view cls, std::string_view method, std::string signature);
  ~StaticCall();
  StaticCall(const StaticCall&) = delete;
  StaticCall& operator=(const StaticCall&) = delete;

  // False when there is no environment or the class or method is missing (already logged).
  bool ready() const { return method_ != nullptr; }

  // False when the argument could not be made (the call must not be made).
  bool add(std::string_view text);
  bool add(const char* text);  // null passes a null Java string
  bool add(bool value);
  bool add(int32_t value);
  bool add(int64_t value);
  // The other spellings of 32- and 64-bit integers (long, long long).
  template <class T>
    requires(std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, int32_t> &&
             !std::is_same_v<T, int64_t> && (sizeof(T) == 4 || sizeof(T) == 8))
  bool add(T value) {
    if constexpr (sizeof(T) == 4) return add(static_cast<int32_t>(value));
    else return add(static_cast<int64_t>(value));
  }
  bool add(float value);
  bool add(double value);

  void callVoid();
  bool callBool();
  int32_t callInt();
  int64_t callLong();
  float callFloat();
  double callDouble();
  std::string callString();
  std::vector<int32_t> callIntArray();
  Data callByteArray();

 private:
  jobject callObject();
  bool failed(std::string_view step);

  JNIEnv* env_ = nullptr;
  jclass class_ = nullptr;
  jmethodID method_ = nullptr;
  std::string cls_;
  std::string name_;
  std::string signature_;
  std::vector<jvalue> args_;
  std::vector<jobject> locals_;
};

}  // namespace detail

class Helper {
 public:
  // The calling thread's environment: with a JavaVM installed, the thread's own (attaching the
  // thread on first use and detaching it when the thread ends); otherwise the one installed with
  // setEnv (the desktop's single environment). Null when nothing is installed.
  static JNIEnv* getEnv();
  // Each replaces whatever was installed before; null uninstalls.
  static void setEnv(JNIEnv* env);
  static void setJavaVM(JavaVM* vm);
  static JavaVM* getJavaVM();

  // "(" + one code per argument + ")" + the result code, e.g. "(Ljava/lang/String;I)Z".
  template <class R, class... A>
  static std::string signature() {
    std::string s = "(";
    ((s += detail::typeCode<A>()), ...);
    s += ")";
    s += detail::typeCode<R>();
    return s;
  }

  // R: void, bool, int32_t, int64_t, float, double, std::string, std::vector<int32_t>, Data.
  // Arguments: text, bool, int32_t, int64_t, float, double.
  template <class R, class... A>
  static R callStatic(std::string_view cls, std::string_view method, const A&... args) {
    static_assert((detail::kIsArgType<detail::ArgType<A>> && ...), "unsupported JNI argument type");
    detail::StaticCall call(cls, method, signature<R, detail::ArgType<A>...>());
    if (!call.ready()) return zero<R>();
    if (!(call.add(args) && ...)) return zero<R>();
    if constexpr (std::is_void_v<R>) call.callVoid();
    else if constexpr (std::is_same_v<R, bool>) return call.callBool();
    else if constexpr (std::is_integral_v<R> && sizeof(R) == 4) return call.callInt();
    else if constexpr (std::is_integral_v<R> && sizeof(R) == 8) return static_cast<R>(call.callLong());
    else if constexpr (std::is_same_v<R, float>) return call.callFloat();
    else if constexpr (std::is_same_v<R, double>) return call.callDouble();
    else if constexpr (std::is_same_v<R, std::string>) return call.callString();
    else if constexpr (std::is_same_v<R, std::vector<int32_t>>) return call.callIntArray();
    else if constexpr (std::is_same_v<R, Data>) return call.callByteArray();
  }

 private:
  template <class R>
  static R zero() {
    if constexpr (!std::is_void_v<R>) {
      (void)detail::typeCode<R>();  // rejects unsupported result types here too
      return R{};
    }
  }
};

}  // namespace engine::jni
