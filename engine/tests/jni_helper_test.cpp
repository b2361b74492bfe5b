#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "engine/base/log.h"
#include "engine/jni/jni_helper.h"

using namespace engine;
using namespace engine::jni;
using namespace std::string_literals;

TEST(JniSignature, ComposedFromArgumentAndResultTypes) {
  EXPECT_EQ((Helper::signature<void>()), "()V");
  EXPECT_EQ((Helper::signature<bool>()), "()Z");
  EXPECT_EQ((Helper::signature<int>()), "()I");
  EXPECT_EQ((Helper::signature<int64_t>()), "()J");
  EXPECT_EQ((Helper::signature<long long>()), "()J");
  EXPECT_EQ((Helper::signature<float>()), "()F");
  EXPECT_EQ((Helper::signature<double>()), "()D");
  EXPECT_EQ((Helper::signature<std::string>()), "()Ljava/lang/String;");
  EXPECT_EQ((Helper::signature<std::vector<int>>()), "()[I");
  EXPECT_EQ((Helper::signature<Data, std::string, std::string>()), "(Ljava/lang/String;Ljava/lang/String;)[B");
  EXPECT_EQ((Helper::signature<void, int64_t, int>()), "(JI)V");
  EXPECT_EQ((Helper::signature<bool, std::string>()), "(Ljava/lang/String;)Z");
  EXPECT_EQ((Helper::signature<void, bool>()), "(Z)V");
  EXPECT_EQ((Helper::signature<void, std::string, int>()), "(Ljava/lang/String;I)V");
  EXPECT_EQ((Helper::signature<void, int, int, std::string, std::string, bool>()),
            "(IILjava/lang/String;Ljava/lang/String;Z)V");
  EXPECT_EQ((Helper::signature<void, int, std::string, std::string, std::string, std::string>()),
            "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
  EXPECT_EQ((Helper::signature<void, float, double>()), "(FD)V");
}

TEST(ModifiedUtf8, ConvertsBothWays) {
  struct Case {
    std::string utf8, modified;
  };
  const Case cases[] = {
      {"", ""},
      {"plain ascii", "plain ascii"},
      {"a\0b"s, "a\xC0\x80" "b"},                                 // U+0000 takes two bytes
      {"caf\xC3\xA9", "caf\xC3\xA9"},                             // two-byte forms are shared
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},                           // and three-byte ones
      {"\xF0\x9F\x98\x80", "\xED\xA0\xBD\xED\xB8\x80"},           // U+1F600 as a surrogate pair
      {"x\xF4\x8F\xBF\xBFy", "x\xED\xAF\xBF\xED\xBF\xBFy"},       // U+10FFFF, the last code point
      {"\xF0\x90\x80\x80\0"s, "\xED\xA0\x80\xED\xB0\x80\xC0\x80"}, // U+10000, then U+0000
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toModifiedUtf8(c.utf8), c.modified) << c.utf8;
    EXPECT_EQ(fromModifiedUtf8(c.modified), c.utf8) << c.utf8;
  }
}

TEST(ModifiedUtf8, MalformedInputBecomesReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string in, out;
  };
  // Standard UTF-8 in, modified UTF-8 out: nothing malformed ever reaches the JVM.
  const Case toJava[] = {
      {"\xFF", fffd},
      {"a\x80z", "a" + fffd + "z"},
      {"\xC0\xAF", fffd + fffd},                // overlong '/'
      {"\xED\xA0\x80", fffd + fffd + fffd},     // a surrogate written as UTF-8
      {"\xF0\x9F\x98", fffd + fffd + fffd},     // cut short
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
  };
  for (const Case& c : toJava) EXPECT_EQ(toModifiedUtf8(c.in), c.out) << testing::PrintToString(c.in);

  const Case fromJava[] = {
      {"\xED\xA0\xBD", fffd},                    // a high half with no low half
      {"\xED\xB8\x80x", fffd + "x"},             // a low half alone
      {"\xED\xA0\xBD\xC3\xA9", fffd + "\xC3\xA9"},
      {"\xC1\x81", fffd + fffd},                 // overlong other than U+0000
      {"\xE2\x82", fffd + fffd},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // well-formed four-byte UTF-8 is kept
  };
  for (const Case& c : fromJava) EXPECT_EQ(fromModifiedUtf8(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(JniHelper, WithoutAnEnvironmentEveryCallGivesTheZeroValue) {
  Helper::setEnv(nullptr);
  logcap::clear();
  EXPECT_EQ(Helper::getEnv(), nullptr);
  EXPECT_EQ(Helper::callStatic<std::string>("com/example/App", "getName"), "");
  EXPECT_EQ(Helper::callStatic<int>("com/example/App", "count", "x", 3), 0);
  EXPECT_TRUE(Helper::callStatic<Data>("com/example/App", "read").isNull());
  Helper::callStatic<void>("com/example/App", "ping");
  EXPECT_TRUE(logcap::contains("com/example/App.count (Ljava/lang/String;I)I"));
  EXPECT_EQ(toStdString(nullptr, nullptr), "");
}

namespace {

// A JavaVM that knows which threads are attached, for the per-thread environment rules.
struct FakeVm {
  JNIInvokeInterface_ functions{};
  JavaVM vm{};
  JNIEnv env{};  // never called through; only its address is handed out
  std::atomic<int> attaches{0};
  std::atomic<int> detaches{0};
  static thread_local bool attached;

  FakeVm() {
    functions.GetEnv = [](JavaVM* vm, void** penv, jint) -> jint {
      if (!attached) return JNI_EDETACHED;
      *penv = &self(vm).env;
      return JNI_OK;
    };
    functions.AttachCurrentThread = [](JavaVM* vm, void** penv, void*) -> jint {
      attached = true;
      ++self(vm).attaches;
      *penv = &self(vm).env;
      return JNI_OK;
    };
    functions.DetachCurrentThread = [](JavaVM* vm) -> jint {
      attached = false;
      ++self(vm).detaches;
      return JNI_OK;
    };
    vm.functions = &functions;
  }
  static FakeVm& self(JavaVM* vm) { return *current; }
  static FakeVm* current;
};
thread_local bool FakeVm::attached = false;
FakeVm* FakeVm::current = nullptr;

}  // namespace

TEST(JniHelper, AJavaVmAttachesEachThreadOnceAndDetachesItAtThreadEnd) {
  FakeVm fake;
  FakeVm::current = &fake;
  Helper::setJavaVM(&fake.vm);
  std::thread worker([&] {
    EXPECT_EQ(Helper::getEnv(), &fake.env);
    EXPECT_EQ(Helper::getEnv(), &fake.env);
    EXPECT_EQ(fake.attaches.load(), 1);
    EXPECT_EQ(fake.detaches.load(), 0);
  });
  worker.join();
  EXPECT_EQ(fake.detaches.load(), 1);

  Helper::setEnv(nullptr);  // installing an environment replaces the VM
  EXPECT_EQ(Helper::getJavaVM(), nullptr);
  EXPECT_EQ(Helper::getEnv(), nullptr);
  FakeVm::current = nullptr;
}
