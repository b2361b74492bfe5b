#include "platform/mellix/jvm_tests/jvm.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <sstream>

#include "engine/jni/jni_helper.h"

namespace mellix::test {

namespace {

std::mutex gOutputMutex;
std::string gOutput;

// The JVM routes everything it prints through this hook.
jint JNICALL captureOutput(FILE* stream, const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  char buffer[2048];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
  va_end(copy);
  if (n > 0) {
    std::lock_guard<std::mutex> lock(gOutputMutex);
    gOutput.append(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
  }
  return std::vfprintf(stream, format, args);
}

JavaVM* create(const std::string& classPath) {
  std::string classPathOption = "-Djava.class.path=" + classPath;
  JavaVMOption options[] = {
      {const_cast<char*>(classPathOption.c_str()), nullptr},
      {const_cast<char*>("-Xcheck:jni"), nullptr},
      {const_cast<char*>("-Xmx64m"), nullptr},
      {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
      {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureOutput)},
  };
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_10;
  args.nOptions = static_cast<jint>(sizeof options / sizeof options[0]);
  args.options = options;
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;
  return vm;
}

}  // namespace

JavaVM* startJvm(const std::string& classPath) {
  static JavaVM* const vm = create(classPath);
  engine::jni::Helper::setJavaVM(vm);
  return vm;
}

std::vector<std::string> takeJvmOutput() {
  std::string all;
  {
    std::lock_guard<std::mutex> lock(gOutputMutex);
    all.swap(gOutput);
  }
  std::vector<std::string> lines;
  std::istringstream in(all);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace mellix::test
