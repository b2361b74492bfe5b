#include "host/desktop_env.h"

#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <tuple>
#include <type_traits>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/jni/jni_helper.h"
#include "utf16.h"

namespace engine::java {

namespace {

constexpr const char* kStringType = "Ljava/lang/String;";

// Every handle the environment hands out is the address of one of these, seen through the JNI
// class that its kind has in jni.h. The `serial` tells a live object from a later one that
// happens to reuse a freed address.
struct Obj {
  virtual ~Obj() = default;
  virtual jobject handle() = 0;
  uint64_t serial = 0;
};

struct ClassObj final : Obj, _jclass {
  explicit ClassObj(std::string n) : name(std::move(n)) {}
  jobject handle() override { return static_cast<_jclass*>(this); }
  std::string name;
};

struct StringObj final : Obj, _jstring {
  explicit StringObj(std::u16string u) : units(std::move(u)) {}
  jobject handle() override { return static_cast<_jstring*>(this); }
  std::u16string units;
};

struct ByteArrayObj final : Obj, _jbyteArray {
  explicit ByteArrayObj(std::vector<jbyte> v) : values(std::move(v)) {}
  jobject handle() override { return static_cast<_jbyteArray*>(this); }
  std::vector<jbyte> values;
};

struct IntArrayObj final : Obj, _jintArray {
  explicit IntArrayObj(std::vector<jint> v) : values(std::move(v)) {}
  jobject handle() override { return static_cast<_jintArray*>(this); }
  std::vector<jint> values;
};

struct MethodKey {
  std::string cls, method, signature;
  ParsedSignature parsed;
};

struct PendingException {
  std::string className;
  std::string message;
};

template <class T>
const char* kindName() {
  if constexpr (std::is_same_v<T, ClassObj>) return "class";
  else if constexpr (std::is_same_v<T, StringObj>) return "string";
  else if constexpr (std::is_same_v<T, ByteArrayObj>) return "byte[]";
  else return "int[]";
}

}  // namespace

struct DesktopEnv::Impl {
  // JNIEnv's first member is its function table pointer; the owner rides right behind it, so
  // each table entry finds its environment from the JNIEnv* it is given.
  struct Box {
    JNIEnv env;
    Impl* owner;
  };
  static_assert(std::is_standard_layout_v<Box>);

  explicit Impl(JavaRegistry& r) : registry(r) {
    box.env.functions = &table();
    box.owner = this;
  }

  static Impl& of(JNIEnv* env) { return *reinterpret_cast<Box*>(env)->owner; }
  static const JNINativeInterface_& table();

  Box box;
  JavaRegistry& registry;
  mutable std::recursive_mutex mutex;
  uint64_t nextSerial = 1;
  std::unordered_map<jobject, std::unique_ptr<Obj>> objects;
  std::map<std::tuple<std::string, std::string, std::string>, std::unique_ptr<MethodKey>> methodKeys;
  std::unordered_map<jmethodID, MethodKey*> methodsById;
  struct UtfPin {
    jobject owner;
    std::unique_ptr<char[]> chars;
  };
  struct BytePin {
    jobject owner;
    uint64_t serial;
    std::unique_ptr<jbyte[]> bytes;
    size_t size;
  };
  std::unordered_map<const char*, UtfPin> utfPins;
  std::unordered_map<jbyte*, BytePin> bytePins;
  std::optional<PendingException> pending;
  std::vector<std::string> misuses;

  void misuse(std::string what) {
    log("JNIEnv misuse: %s", what.c_str());
    misuses.push_back(std::move(what));
  }

  // A function that may not run while an exception is pending refuses to.
  bool clear(const char* fn) {
    if (!pending) return true;
    misuse(std::string(fn) + " called with a Java exception pending (" + pending->className + ")");
    return false;
  }

  void raise(std::string className, std::string message) {
    pending = PendingException{std::move(className), std::move(message)};
  }

  jobject adopt(std::unique_ptr<Obj> obj) {
    obj->serial = nextSerial++;
    jobject h = obj->handle();
    objects[h] = std::move(obj);
    return h;
  }

  template <class T>
  T* get(jobject h, const char* fn) {
    if (!h) {
      misuse(std::string(fn) + ": null " + kindName<T>());
      return nullptr;
    }
    auto it = objects.find(h);
    if (it == objects.end()) {
      misuse(std::string(fn) + ": a " + kindName<T>() + " handle that is not live");
      return nullptr;
    }
    T* obj = dynamic_cast<T*>(it->second.get());
    if (!obj) misuse(std::string(fn) + ": the handle is not a " + kindName<T>());
    return obj;
  }

  // --- classes and methods -------------------------------------------------------------------

  jclass findClass(const char* name) {
    if (!clear("FindClass")) return nullptr;
    if (!name) {
      misuse("FindClass: null name");
      return nullptr;
    }
    if (!registry.hasClass(name)) {
      raise("java/lang/NoClassDefFoundError", name);
      return nullptr;
    }
    return static_cast<jclass>(adopt(std::make_unique<ClassObj>(name)));
  }

  jmethodID getStaticMethodID(jclass cls, const char* name, const char* sig) {
    if (!clear("GetStaticMethodID")) return nullptr;
    ClassObj* c = get<ClassObj>(cls, "GetStaticMethodID");
    if (!c) return nullptr;
    if (!name || !sig) {
      misuse("GetStaticMethodID: null name or signature");
      return nullptr;
    }
    if (!registry.find(c->name, name, sig)) {
      registry.record(JavaCall{c->name, name, sig, {}, {}, false});
      raise("java/lang/NoSuchMethodError", std::string(name) + " " + sig);
      return nullptr;
    }
    auto& slot = methodKeys[{c->name, name, sig}];
    if (!slot) {
      // The registry only accepts well-formed signatures.
      slot = std::make_unique<MethodKey>(MethodKey{c->name, name, sig, parseSignature(sig).value_or(ParsedSignature{})});
      methodsById[reinterpret_cast<jmethodID>(slot.get())] = slot.get();
    }
    return reinterpret_cast<jmethodID>(slot.get());
  }

  // --- static calls --------------------------------------------------------------------------

  // One argument as the handler sees it; false when the handle is unusable (already reported).
  bool argument(const std::string& type, const jvalue& v, const char* fn, JValue& out) {
    switch (type[0]) {
      case 'Z': out = v.z != JNI_FALSE; return true;
      case 'B': out = static_cast<int32_t>(v.b); return true;
      case 'C': out = static_cast<int32_t>(v.c); return true;
      case 'S': out = static_cast<int32_t>(v.s); return true;
      case 'I': out = static_cast<int32_t>(v.i); return true;
      case 'J': out = static_cast<int64_t>(v.j); return true;
      case 'F': out = v.f; return true;
      case 'D': out = v.d; return true;
      default: break;
    }
    if (!v.l) {
      out = nullptr;
      return true;
    }
    if (type == kStringType) {
      auto* s = get<StringObj>(v.l, fn);
      if (!s) return false;
      out = utf16::toUtf8(s->units);
    } else if (type == "[I") {
      auto* a = get<IntArrayObj>(v.l, fn);
      if (!a) return false;
      out = std::vector<int32_t>(a->values.begin(), a->values.end());
    } else if (type == "[B") {
      auto* a = get<ByteArrayObj>(v.l, fn);
      if (!a) return false;
      out = Data(reinterpret_cast<const uint8_t*>(a->values.data()), a->values.size());
    } else {
      if (objects.find(v.l) == objects.end()) {
        misuse(std::string(fn) + ": an argument handle that is not live");
        return false;
      }
      out = std::monostate{};  // an object of a kind this side does not model
    }
    return true;
  }

  // Looks the method up, converts the arguments and runs the handler. `kind` is the result
  // category of the Call...MethodA function used: V Z I J F D, or L for any reference.
  // Nothing when no value is to be returned (misuse, missing method or a raised exception).
  std::optional<JValue> callStatic(jclass cls, jmethodID id, const jvalue* args, char kind, const char* fn,
                                   std::string* resultType) {
    if (!clear(fn)) return std::nullopt;
    ClassObj* c = get<ClassObj>(cls, fn);
    if (!c) return std::nullopt;
    auto it = methodsById.find(id);
    if (it == methodsById.end()) {
      misuse(std::string(fn) + ": unknown method id");
      return std::nullopt;
    }
    const MethodKey key = *it->second;
    if (key.cls != c->name) {
      misuse(std::string(fn) + ": method " + key.cls + "." + key.method + " called on class " + c->name);
      return std::nullopt;
    }
    const char resultKind = (key.parsed.result[0] == '[') ? 'L' : key.parsed.result[0];
    if (resultKind != kind) {
      misuse(std::string(fn) + " used for " + key.cls + "." + key.method + " " + key.signature);
      return std::nullopt;
    }
    if (!key.parsed.params.empty() && !args) {
      misuse(std::string(fn) + ": no argument array for " + key.method + " " + key.signature);
      return std::nullopt;
    }
    std::vector<JValue> values(key.parsed.params.size());
    for (size_t i = 0; i < values.size(); ++i)
      if (!argument(key.parsed.params[i], args[i], fn, values[i])) return std::nullopt;

    std::optional<JavaHandler> handler = registry.find(key.cls, key.method, key.signature);
    if (!handler) {  // removed after its id was taken
      registry.record(JavaCall{key.cls, key.method, key.signature, std::move(values), {}, false});
      raise("java/lang/NoSuchMethodError", key.method + " " + key.signature);
      return std::nullopt;
    }
    JavaCall call{key.cls, key.method, key.signature, values, {}, true};
    try {
      call.result = (*handler)(values);
    } catch (const JavaException& e) {
      raise(e.className, e.message);
    } catch (const std::exception& e) {
      raise("java/lang/RuntimeException", e.what());
    } catch (...) {
      raise("java/lang/RuntimeException", "unknown C++ exception");
    }
    const bool threw = pending.has_value();
    JValue result = call.result;
    registry.record(std::move(call));
    if (threw) return std::nullopt;
    if (resultType) *resultType = key.parsed.result;
    return result;
  }

  static void wrongResult(const std::string& what, const std::string& type) {
    log("JavaRegistry: handler returned no %s for a method returning %s", what.c_str(), type.c_str());
  }

  // The primitive result of a handler; numbers convert to the method's type, but a
  // floating-point value never silently becomes an integer.
  template <class T>
  T primitive(jclass cls, jmethodID id, const jvalue* args, char kind, const char* fn) {
    std::string type;
    std::optional<JValue> r = callStatic(cls, id, args, kind, fn, &type);
    if (!r) return T{};
    return std::visit(
        [&](const auto& v) -> T {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, int32_t> || std::is_same_v<V, int64_t>) {
            return static_cast<T>(v);
          } else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
            if constexpr (std::is_floating_point_v<T>) return static_cast<T>(v);
          }
          wrongResult("number", type);
          return T{};
        },
        *r);
  }

  jobject object(jclass cls, jmethodID id, const jvalue* args) {
    std::string type;
    std::optional<JValue> r = callStatic(cls, id, args, 'L', "CallStaticObjectMethodA", &type);
    if (!r || std::holds_alternative<std::nullptr_t>(*r)) return nullptr;
    if (type == kStringType) {
      if (auto* s = std::get_if<std::string>(&*r)) return adopt(std::make_unique<StringObj>(utf16::fromUtf8(*s)));
    } else if (type == "[I") {
      if (auto* v = std::get_if<std::vector<int32_t>>(&*r))
        return adopt(std::make_unique<IntArrayObj>(std::vector<jint>(v->begin(), v->end())));
    } else if (type == "[B") {
      if (auto* d = std::get_if<Data>(&*r)) {
        const auto* b = reinterpret_cast<const jbyte*>(d->bytes());
        return adopt(std::make_unique<ByteArrayObj>(std::vector<jbyte>(b, b + d->size())));
      }
    }
    wrongResult("value of the right type", type);
    return nullptr;
  }

  // --- strings -------------------------------------------------------------------------------

  jstring newStringUTF(const char* utf) {
    if (!clear("NewStringUTF")) return nullptr;
    if (!utf) {
      misuse("NewStringUTF: null text");
      return nullptr;
    }
    return static_cast<jstring>(adopt(std::make_unique<StringObj>(utf16::fromModified(utf))));
  }

  jsize getStringUTFLength(jstring str) {
    if (!clear("GetStringUTFLength")) return 0;
    auto* s = get<StringObj>(str, "GetStringUTFLength");
    return s ? static_cast<jsize>(utf16::toModified(s->units).size()) : 0;
  }

  const char* getStringUTFChars(jstring str, jboolean* isCopy) {
    if (!clear("GetStringUTFChars")) return nullptr;
    auto* s = get<StringObj>(str, "GetStringUTFChars");
    if (!s) return nullptr;
    const std::string text = utf16::toModified(s->units);
    auto chars = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(chars.get(), text.c_str(), text.size() + 1);
    const char* p = chars.get();
    utfPins[p] = UtfPin{str, std::move(chars)};
    if (isCopy) *isCopy = JNI_TRUE;
    return p;
  }

  void releaseStringUTFChars(jstring str, const char* chars) {
    auto it = utfPins.find(chars);
    if (it == utfPins.end()) {
      misuse("ReleaseStringUTFChars: chars not handed out, or released twice");
      return;
    }
    if (it->second.owner != str) misuse("ReleaseStringUTFChars: chars released against another string");
    utfPins.erase(it);
  }

  // --- arrays --------------------------------------------------------------------------------

  jsize getArrayLength(jarray array) {
    if (!clear("GetArrayLength")) return 0;
    if (!array) {
      misuse("GetArrayLength: null array");
      return 0;
    }
    auto it = objects.find(array);
    if (it != objects.end()) {
      if (auto* b = dynamic_cast<ByteArrayObj*>(it->second.get())) return static_cast<jsize>(b->values.size());
      if (auto* i = dynamic_cast<IntArrayObj*>(it->second.get())) return static_cast<jsize>(i->values.size());
    }
    misuse("GetArrayLength: not a live array");
    return 0;
  }

  template <class T, class E>
  jobject newArray(jsize length, const char* fn) {
    if (!clear(fn)) return nullptr;
    if (length < 0) {
      raise("java/lang/NegativeArraySizeException", std::to_string(length));
      return nullptr;
    }
    try {
      return adopt(std::make_unique<T>(std::vector<E>(static_cast<size_t>(length))));
    } catch (const std::bad_alloc&) {
      raise("java/lang/OutOfMemoryError", fn);
      return nullptr;
    }
  }

  // Checks start/length against the array; raises the Java exception when they do not fit.
  bool inRange(size_t size, jsize start, jsize length, const void* buf) {
    if (start < 0 || length < 0 || static_cast<int64_t>(start) + length > static_cast<int64_t>(size)) {
      raise("java/lang/ArrayIndexOutOfBoundsException",
            std::to_string(start) + "+" + std::to_string(length) + " of " + std::to_string(size));
      return false;
    }
    if (length > 0 && !buf) {
      misuse("array region: null buffer");
      return false;
    }
    return true;
  }

  template <class T, class E>
  void getRegion(jobject array, jsize start, jsize length, E* buf, const char* fn) {
    if (!clear(fn)) return;
    T* a = get<T>(array, fn);
    if (!a || !inRange(a->values.size(), start, length, buf)) return;
    if (length > 0) std::memcpy(buf, a->values.data() + start, sizeof(E) * static_cast<size_t>(length));
  }

  template <class T, class E>
  void setRegion(jobject array, jsize start, jsize length, const E* buf, const char* fn) {
    if (!clear(fn)) return;
    T* a = get<T>(array, fn);
    if (!a || !inRange(a->values.size(), start, length, buf)) return;
    if (length > 0) std::memcpy(a->values.data() + start, buf, sizeof(E) * static_cast<size_t>(length));
  }

  jbyte* getByteArrayElements(jbyteArray array, jboolean* isCopy) {
    if (!clear("GetByteArrayElements")) return nullptr;
    auto* a = get<ByteArrayObj>(array, "GetByteArrayElements");
    if (!a) return nullptr;
    const size_t n = a->values.size();
    auto bytes = std::make_unique<jbyte[]>(n ? n : 1);
    if (n) std::memcpy(bytes.get(), a->values.data(), n);
    jbyte* p = bytes.get();
    bytePins[p] = BytePin{array, a->serial, std::move(bytes), n};
    if (isCopy) *isCopy = JNI_TRUE;
    return p;
  }

  void releaseByteArrayElements(jbyteArray array, jbyte* elems, jint mode) {
    auto it = bytePins.find(elems);
    if (it == bytePins.end()) {
      misuse("ReleaseByteArrayElements: elements not handed out, or released twice");
      return;
    }
    if (mode != 0 && mode != JNI_COMMIT && mode != JNI_ABORT) {
      misuse("ReleaseByteArrayElements: unknown mode " + std::to_string(mode));
      return;
    }
    BytePin& pin = it->second;
    if (pin.owner != array) misuse("ReleaseByteArrayElements: elements released against another array");
    if (mode != JNI_ABORT) {
      auto obj = objects.find(pin.owner);
      auto* a = obj == objects.end() ? nullptr : dynamic_cast<ByteArrayObj*>(obj->second.get());
      if (a && a->serial == pin.serial && a->values.size() == pin.size && pin.size)
        std::memcpy(a->values.data(), pin.bytes.get(), pin.size);
    }
    if (mode != JNI_COMMIT) bytePins.erase(it);
  }

  // --- references and exceptions -------------------------------------------------------------

  void deleteLocalRef(jobject obj) {
    if (!obj) return;
    if (objects.erase(obj) == 0) misuse("DeleteLocalRef: a handle that is not live (deleted twice?)");
  }
};

const JNINativeInterface_& DesktopEnv::Impl::table() {
  static const JNINativeInterface_ t = [] {
    JNINativeInterface_ f{};  // every entry not set below stays null
    using L = std::lock_guard<std::recursive_mutex>;
    f.FindClass = [](JNIEnv* e, const char* name) -> jclass {
      Impl& s = of(e);
      L lock(s.mutex);
      return s.findClass(name);
    };
    f.GetStaticMethodID = [](JNIEnv* e, jclass c, const char* name, const char* sig) -> jmethodID {
      Impl& s = of(e);
      L lock(s.mutex);
      return s.getStaticMethodID(c, name, sig);
    };
    f.CallStaticVoidMethodA = [](JNIEnv* e, jclass c, jmethodID m, const jvalue* a) {
      Impl& s = of(e);
      L lock(s.mutex);
      s.callStatic(c, m, a, 'V', "CallStaticVoidMethodA", nullptr);
    };
    f.CallStaticBooleanMethodA = [](JNIEnv* e, jclass c, jmethodID m, const jvalue* a) -> jboolean {
      Impl& s = of(e);
      L lock(s.mutex);
      return s.primitive<int32_t>(c, m, a, 'Z', "CallStaticBooleanMethodA") != 0 ? JNI_TRUE : JNI_FALSE;
    };
    f.CallStaticIntMethodA = [](JNIEnv* e, jclass c, jmethodID m, const jvalue* a) -> jint {
      Impl& s = of(e);
      L lock(s.mutex);
      return s.primitive<jint>(c, m, a, 'I', "CallStaticIntMethodA");
    };
    f.CallStaticLongMethodA = [](JNIEnv* e, jclass c, jmethodID m, const jvalue* a) -> jlong {
      Impl& s = of(e);
      L lock(s.mutex);
      return s.primitive<jlong>(c, m, a, 'J', "CallStaticLongMethodA");
    };
    f.CallStaticFloatMethodA = [](JNIEnv* e, jclass c, jmethodID m, const jvalue* a) -> jfloat {
      Impl& s = of(e);
      L lock(s.mutex);
      return s.primitive<jfloat>(c, m, a, 'F', "CallStaticFloatMethodA");
    };
    f.CallStaticDoubleMethodA = [](JNIEnv* e, jclass c, jmethodID m, const jvalue* a) -> jdouble {
      Impl& s = of(e);
      L lock(s.mutex);
      return s.primitive<jdouble>(c, m, a, 'D', "CallStaticDoubleMethodA");
    };
    f.CallStaticObjectMethodA = [](JNIEnv* e, jclass c, jmethodID m, const jvalue* a) -> jobject {
      Impl& s = of(e);
      L lock(s.mutex);
      return s.object(c, m, a);
    };
    f.ExceptionCheck = [](JNIEnv* e) -> jboolean {
      Impl& s = of(e);
      L lock(s.mutex);
      return s.pending ? JNI_TRUE : JNI_FALSE;
    };
    f.ExceptionClear = [](JNIEnv* e) {
      Impl& s = of(e);
      L lock(s.mutex);
      s.pending.reset();
    };
    f.NewStringUTF = [](JNIEnv* e, const char* utf) -> jstring {
      Impl& s = of(e);
      L lock(s.mutex);
      return s.newStringUTF(utf);
    };
    f.GetStringUTFLength = [](JNIEnv* e, jstring str) -> jsize {
      Impl& s = of(e);
      L lock(s.mutex);
      return s.getStringUTFLength(str);
    };
    f.GetStringUTFChars = [](JNIEnv* e, jstring str, jboolean* isCopy) -> const char* {
      Impl& s = of(e);
      L lock(s.mutex);
      return s.getStringUTFChars(str, isCopy);
    };
    f.ReleaseStringUTFChars = [](JNIEnv* e, jstring str, const char* chars) {
      Impl& s = of(e);
      L lock(s.mutex);
      s.releaseStringUTFChars(str, chars);
    };
    f.GetArrayLength = [](JNIEnv* e, jarray a) -> jsize {
      Impl& s = of(e);
      L lock(s.mutex);
      return s.getArrayLength(a);
    };
    f.NewByteArray = [](JNIEnv* e, jsize n) -> jbyteArray {
      Impl& s = of(e);
      L lock(s.mutex);
      return static_cast<jbyteArray>(s.newArray<ByteArrayObj, jbyte>(n, "NewByteArray"));
    };
    f.NewIntArray = [](JNIEnv* e, jsize n) -> jintArray {
      Impl& s = of(e);
      L lock(s.mutex);
      return static_cast<jintArray>(s.newArray<IntArrayObj, jint>(n, "NewIntArray"));
    };
    f.GetByteArrayElements = [](JNIEnv* e, jbyteArray a, jboolean* isCopy) -> jbyte* {
      Impl& s = of(e);
      L lock(s.mutex);
      return s.getByteArrayElements(a, isCopy);
    };
    f.ReleaseByteArrayElements = [](JNIEnv* e, jbyteArray a, jbyte* elems, jint mode) {
      Impl& s = of(e);
      L lock(s.mutex);
      s.releaseByteArrayElements(a, elems, mode);
    };
    f.GetByteArrayRegion = [](JNIEnv* e, jbyteArray a, jsize start, jsize n, jbyte* buf) {
      Impl& s = of(e);
      L lock(s.mutex);
      s.getRegion<ByteArrayObj>(a, start, n, buf, "GetByteArrayRegion");
    };
    f.SetByteArrayRegion = [](JNIEnv* e, jbyteArray a, jsize start, jsize n, const jbyte* buf) {
      Impl& s = of(e);
      L lock(s.mutex);
      s.setRegion<ByteArrayObj>(a, start, n, buf, "SetByteArrayRegion");
    };
    f.GetIntArrayRegion = [](JNIEnv* e, jintArray a, jsize start, jsize n, jint* buf) {
      Impl& s = of(e);
      L lock(s.mutex);
      s.getRegion<IntArrayObj>(a, start, n, buf, "GetIntArrayRegion");
    };
    f.SetIntArrayRegion = [](JNIEnv* e, jintArray a, jsize start, jsize n, const jint* buf) {
      Impl& s = of(e);
      L lock(s.mutex);
      s.setRegion<IntArrayObj>(a, start, n, buf, "SetIntArrayRegion");
    };
    f.DeleteLocalRef = [](JNIEnv* e, jobject obj) {
      Impl& s = of(e);
      L lock(s.mutex);
      s.deleteLocalRef(obj);
    };
    return f;
  }();
  return t;
}

DesktopEnv::DesktopEnv(JavaRegistry& registry) : impl_(std::make_unique<Impl>(registry)) {}

DesktopEnv::~DesktopEnv() = default;

DesktopEnv& DesktopEnv::instance() {
  static DesktopEnv* env = new DesktopEnv();  // lives for the process: native code may hold its JNIEnv*
  return *env;
}

JNIEnv* DesktopEnv::env() { return &impl_->box.env; }

JavaRegistry& DesktopEnv::registry() { return impl_->registry; }

void DesktopEnv::reset() {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  impl_->utfPins.clear();
  impl_->bytePins.clear();
  impl_->objects.clear();
  impl_->pending.reset();
  impl_->misuses.clear();
}

size_t DesktopEnv::liveObjects() const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  return impl_->objects.size();
}

size_t DesktopEnv::pinnedBuffers() const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  return impl_->utfPins.size() + impl_->bytePins.size();
}

bool DesktopEnv::exceptionPending() const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  return impl_->pending.has_value();
}

std::vector<std::string> DesktopEnv::misuses() const {
  std::lock_guard<std::recursive_mutex> lock(impl_->mutex);
  return impl_->misuses;
}

DesktopEnv& installDesktopEnv() {
  DesktopEnv& env = DesktopEnv::instance();
  jni::Helper::setEnv(env.env());
  return env;
}

}  // namespace engine::java
