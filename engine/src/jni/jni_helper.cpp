#include "engine/jni/jni_helper.h"

#include <atomic>
#include <cstring>

#include "engine/base/log.h"

namespace engine::jni {

namespace {

std::atomic<JNIEnv*> gEnv{nullptr};
std::atomic<JavaVM*> gVm{nullptr};

// A thread this helper attached to the JVM is detached again when the thread ends, as the
// JVM requires of every native thread it knows.
struct ThreadAttachment {
  JavaVM* vm = nullptr;
  ~ThreadAttachment() {
    if (vm) vm->DetachCurrentThread();
  }
};
thread_local ThreadAttachment tAttachment;

// Clears a pending exception without a log line; true when there was one.
bool clearQuietly(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

}  // namespace

JNIEnv* Helper::getEnv() {
  JavaVM* vm = gVm.load(std::memory_order_acquire);
  if (!vm) return gEnv.load(std::memory_order_acquire);
  void* env = nullptr;
  jint rc = vm->GetEnv(&env, JNI_VERSION_1_6);
  if (rc == JNI_OK) return static_cast<JNIEnv*>(env);
  if (rc != JNI_EDETACHED) {
    log("JNI: GetEnv failed (%d)", static_cast<int>(rc));
    return nullptr;
  }
#if defined(__ANDROID__)
  JNIEnv* attached = nullptr;
  rc = vm->AttachCurrentThread(&attached, nullptr);
#else
  void* attached = nullptr;
  rc = vm->AttachCurrentThread(&attached, nullptr);
#endif
  if (rc != JNI_OK || !attached) {
    log("JNI: AttachCurrentThread failed (%d)", static_cast<int>(rc));
    return nullptr;
  }
  tAttachment.vm = vm;
  return static_cast<JNIEnv*>(attached);
}

void Helper::setEnv(JNIEnv* env) {
  gVm.store(nullptr, std::memory_order_release);
  gEnv.store(env, std::memory_order_release);
}

void Helper::setJavaVM(JavaVM* vm) {
  gEnv.store(nullptr, std::memory_order_release);
  gVm.store(vm, std::memory_order_release);
}

JavaVM* Helper::getJavaVM() { return gVm.load(std::memory_order_acquire); }

bool clearException(JNIEnv* env, std::string_view context) {
  if (!env || !clearQuietly(env)) return false;
  log("JNI: Java exception cleared (%.*s)", static_cast<int>(context.size()), context.data());
  return true;
}

std::string toStdString(JNIEnv* env, jstring text) {
  if (!env || !text) return {};
  const jsize length = env->GetStringUTFLength(text);
  const char* chars = env->GetStringUTFChars(text, nullptr);
  if (!chars) {
    clearException(env, "GetStringUTFChars");
    return {};
  }
  const size_t n = length > 0 ? strnlen(chars, static_cast<size_t>(length)) : 0;
  std::string out = fromModifiedUtf8(std::string_view(chars, n));
  env->ReleaseStringUTFChars(text, chars);
  return out;
}

jstring newJavaString(JNIEnv* env, std::string_view utf8) {
  if (!env) return nullptr;
  const std::string modified = toModifiedUtf8(utf8);
  jstring s = env->NewStringUTF(modified.c_str());
  if (clearException(env, "NewStringUTF")) {
    if (s) env->DeleteLocalRef(s);
    return nullptr;
  }
  return s;
}

jstring nullJavaString() { return nullptr; }

Data byteArrayToData(JNIEnv* env, jbyteArray array) {
  if (!env || !array) return {};
  const jsize length = env->GetArrayLength(array);
  if (length <= 0) return {};
  jbyte* bytes = env->GetByteArrayElements(array, nullptr);
  if (!bytes) {
    clearException(env, "GetByteArrayElements");
    return {};
  }
  Data out(reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(length));
  env->ReleaseByteArrayElements(array, bytes, JNI_ABORT);
  return out;
}

std::vector<int32_t> intArrayToVector(JNIEnv* env, jintArray array) {
  if (!env || !array) return {};
  const jsize length = env->GetArrayLength(array);
  if (length <= 0) return {};
  std::vector<jint> values(static_cast<size_t>(length));
  env->GetIntArrayRegion(array, 0, length, values.data());
  if (clearException(env, "GetIntArrayRegion")) return {};
  return std::vector<int32_t>(values.begin(), values.end());
}

namespace detail {

StaticCall::StaticCall(std::string_view cls, std::string_view method, std::string signature)
    : cls_(cls), name_(method), signature_(std::move(signature)) {
  env_ = Helper::getEnv();
  if (!env_) {
    log("JNI: no Java environment for %s.%s %s", cls_.c_str(), name_.c_str(), signature_.c_str());
    return;
  }
  class_ = env_->FindClass(cls_.c_str());
  if (clearQuietly(env_) || !class_) {
    if (class_) env_->DeleteLocalRef(class_);
    class_ = nullptr;
    log("JNI: class %s not found (static method %s %s)", cls_.c_str(), name_.c_str(), signature_.c_str());
    return;
  }
  method_ = env_->GetStaticMethodID(class_, name_.c_str(), signature_.c_str());
  if (clearQuietly(env_) || !method_) {
    method_ = nullptr;
    log("JNI: static method %s.%s %s not found", cls_.c_str(), name_.c_str(), signature_.c_str());
  }
}

StaticCall::~StaticCall() {
  if (!env_) return;
  for (jobject local : locals_) env_->DeleteLocalRef(local);
  if (class_) env_->DeleteLocalRef(class_);
}

bool StaticCall::failed(std::string_view step) {
  if (!clearQuietly(env_)) return false;
  log("JNI: Java exception in %s.%s %s (%.*s), cleared", cls_.c_str(), name_.c_str(), signature_.c_str(),
      static_cast<int>(step.size()), step.data());
  return true;
}

bool StaticCall::add(std::string_view text) {
  const std::string modified = toModifiedUtf8(text);
  jstring s = env_->NewStringUTF(modified.c_str());
  if (failed("argument string") || !s) {
    if (s) env_->DeleteLocalRef(s);
    return false;
  }
  locals_.push_back(s);
  jvalue v;
  v.l = s;
  args_.push_back(v);
  return true;
}

bool StaticCall::add(const char* text) {
  if (text) return add(std::string_view(text));
  jvalue v;
  v.l = nullptr;
  args_.push_back(v);
  return true;
}

bool StaticCall::add(bool value) {
  jvalue v;
  v.z = value ? JNI_TRUE : JNI_FALSE;
  args_.push_back(v);
  return true;
}

bool StaticCall::add(int32_t value) {
  jvalue v;
  v.i = value;
  args_.push_back(v);
  return true;
}

bool StaticCall::add(int64_t value) {
  jvalue v;
  v.j = value;
  args_.push_back(v);
  return true;
}

bool StaticCall::add(float value) {
  jvalue v;
  v.f = value;
  args_.push_back(v);
  return true;
}

bool StaticCall::add(double value) {
  jvalue v;
  v.d = value;
  args_.push_back(v);
  return true;
}

void StaticCall::callVoid() {
  env_->CallStaticVoidMethodA(class_, method_, args_.data());
  failed("call");
}

bool StaticCall::callBool() {
  jboolean r = env_->CallStaticBooleanMethodA(class_, method_, args_.data());
  return failed("call") ? false : r != JNI_FALSE;
}

int32_t StaticCall::callInt() {
  jint r = env_->CallStaticIntMethodA(class_, method_, args_.data());
  return failed("call") ? 0 : r;
}

int64_t StaticCall::callLong() {
  jlong r = env_->CallStaticLongMethodA(class_, method_, args_.data());
  return failed("call") ? 0 : r;
}

float StaticCall::callFloat() {
  jfloat r = env_->CallStaticFloatMethodA(class_, method_, args_.data());
  return failed("call") ? 0.0f : r;
}

double StaticCall::callDouble() {
  jdouble r = env_->CallStaticDoubleMethodA(class_, method_, args_.data());
  return failed("call") ? 0.0 : r;
}

jobject StaticCall::callObject() {
  jobject r = env_->CallStaticObjectMethodA(class_, method_, args_.data());
  if (failed("call")) {
    if (r) env_->DeleteLocalRef(r);
    return nullptr;
  }
  return r;
}

std::string StaticCall::callString() {
  jobject r = callObject();
  if (!r) return {};
  std::string out = toStdString(env_, static_cast<jstring>(r));
  env_->DeleteLocalRef(r);
  return out;
}

std::vector<int32_t> StaticCall::callIntArray() {
  jobject r = callObject();
  if (!r) return {};
  std::vector<int32_t> out = intArrayToVector(env_, static_cast<jintArray>(r));
  env_->DeleteLocalRef(r);
  return out;
}

Data StaticCall::callByteArray() {
  jobject r = callObject();
  if (!r) return {};
  Data out = byteArrayToData(env_, static_cast<jbyteArray>(r));
  env_->DeleteLocalRef(r);
  return out;
}

}  // namespace detail
}  // namespace engine::jni
