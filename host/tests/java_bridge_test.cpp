#include <gtest/gtest.h>

#include "engine/test/java_env.h"

#include <climits>
#include <stdexcept>
#include <string>

#include "engine/base/log.h"
#include "engine/jni/jni_helper.h"
#include "host/desktop_env.h"
#include "host/java_registry.h"

using namespace engine;
using namespace engine::java;
using engine::jni::Helper;
using namespace std::string_literals;

namespace {

constexpr const char* kApp = "com/example/App";
const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600, outside the Basic Multilingual Plane

// Every case runs over the shared desktop environment and ends by checking that the helper left
// nothing behind: no live local reference, no unreleased buffer, no pending exception and no
// breach of the JNI rules.
class JavaBridge : public engine::test::JavaEnvTest {
 protected:
  JNIEnv* jenv() { return env_->env(); }
};

}  // namespace

TEST_F(JavaBridge, MissingMethodGivesTheZeroValueAndOneLogLine) {
  reg().define(kApp, "other", "()V", [](auto&) { return JValue{}; });
  EXPECT_FALSE(Helper::callStatic<bool>(kApp, "missing"));
  EXPECT_EQ(Helper::callStatic<int>(kApp, "missing"), 0);
  EXPECT_EQ(Helper::callStatic<int64_t>(kApp, "missing"), 0);
  EXPECT_EQ(Helper::callStatic<float>(kApp, "missing"), 0.0f);
  EXPECT_EQ(Helper::callStatic<double>(kApp, "missing"), 0.0);
  EXPECT_EQ(Helper::callStatic<std::string>(kApp, "missing"), "");
  EXPECT_TRUE(Helper::callStatic<std::vector<int>>(kApp, "missing").empty());
  EXPECT_TRUE(Helper::callStatic<Data>(kApp, "missing", "a.zip", "entry").isNull());
  Helper::callStatic<void>(kApp, "missing", 7);

  for (const char* sig : {"()Z", "()I", "()J", "()F", "()D", "()Ljava/lang/String;", "()[I",
                          "(Ljava/lang/String;Ljava/lang/String;)[B", "(I)V"})
    EXPECT_EQ(logcap::count("com/example/App.missing "s + sig + " not found"), 1u) << sig;

  const auto calls = reg().calls();
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_EQ(calls[0].signature, "()Z");
  EXPECT_EQ(calls[8].signature, "(I)V");
  for (const JavaCall& c : calls) {
    EXPECT_FALSE(c.found);
    EXPECT_EQ(c.cls, kApp);
    EXPECT_EQ(c.method, "missing");
  }
}

TEST_F(JavaBridge, TheSignatureIsPartOfTheMethodsIdentity) {
  reg().define(kApp, "getIntConfig", "(Ljava/lang/String;)I", [](auto&) { return JValue{int32_t{5}}; });
  EXPECT_EQ(Helper::callStatic<int>(kApp, "getIntConfig", "key"), 5);
  EXPECT_EQ(Helper::callStatic<int64_t>(kApp, "getIntConfig", "key"), 0);
  EXPECT_EQ(Helper::callStatic<int>(kApp, "getIntConfig"), 0);
  EXPECT_TRUE(logcap::contains("com/example/App.getIntConfig (Ljava/lang/String;)J not found"));

  reg().remove(kApp, "getIntConfig", "(Ljava/lang/String;)I");
  EXPECT_EQ(Helper::callStatic<int>(kApp, "getIntConfig", "key"), 0);
}

TEST_F(JavaBridge, MissingClassIsLoggedWithMethodAndSignature) {
  EXPECT_TRUE(Helper::callStatic<std::vector<int>>(jni::kEngineHelperClass, "getSafeInsets").empty());
  EXPECT_TRUE(logcap::contains("class org/engine/lib/EngineHelper not found (static method getSafeInsets ()[I)"));
  EXPECT_EQ(logcap::count("JNI:"), 1u);
}

TEST_F(JavaBridge, ArgumentsArriveAndTheResultComesBack) {
  std::vector<JValue> seen;
  reg().define(kApp, "echo", "(Ljava/lang/String;IZJFLjava/lang/String;)Ljava/lang/String;", [&](const auto& args) {
    seen = args;
    return JValue{std::get<std::string>(args[0]) + "|" + kEmoji};
  });
  const std::string text = "caf\xC3\xA9 " + kEmoji + " \xE2\x82\xAC a\0b"s;
  const std::string out =
      Helper::callStatic<std::string>(kApp, "echo", text, INT_MIN, true, int64_t{1} << 40, 2.5f, std::string());

  EXPECT_EQ(out, text + "|" + kEmoji);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(std::get<std::string>(seen[0]), text);
  EXPECT_EQ(std::get<int32_t>(seen[1]), INT_MIN);
  EXPECT_EQ(std::get<bool>(seen[2]), true);
  EXPECT_EQ(std::get<int64_t>(seen[3]), int64_t{1} << 40);
  EXPECT_EQ(std::get<float>(seen[4]), 2.5f);
  EXPECT_EQ(std::get<std::string>(seen[5]), "");

  const auto calls = reg().calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].found);
  EXPECT_EQ(calls[0].cls, kApp);
  EXPECT_EQ(calls[0].method, "echo");
  EXPECT_EQ(calls[0].signature, "(Ljava/lang/String;IZJFLjava/lang/String;)Ljava/lang/String;");
  EXPECT_EQ(calls[0].args, seen);
  EXPECT_EQ(std::get<std::string>(calls[0].result), text + "|" + kEmoji);
}

TEST_F(JavaBridge, FalseAndNullArguments) {
  std::vector<JValue> seen;
  reg().define(kApp, "take", "(ZLjava/lang/String;)V", [&](const auto& args) {
    seen = args;
    return JValue{};
  });
  Helper::callStatic<void>(kApp, "take", false, static_cast<const char*>(nullptr));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(std::get<bool>(seen[0]), false);
  EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(seen[1]));
}

TEST_F(JavaBridge, ResultsOfEveryType) {
  reg().define(kApp, "b", "()Z", [](auto&) { return JValue{true}; });
  reg().define(kApp, "i", "()I", [](auto&) { return JValue{int32_t{-42}}; });
  reg().define(kApp, "j", "()J", [](auto&) { return JValue{int64_t{-1} << 50}; });
  reg().define(kApp, "f", "()F", [](auto&) { return JValue{0.25f}; });
  reg().define(kApp, "d", "()D", [](auto&) { return JValue{1.0 / 3}; });
  reg().define(kApp, "ia", "()[I", [](auto&) { return JValue{std::vector<int32_t>{7, -1, 0, INT_MAX}}; });
  reg().define(kApp, "ba", "()[B", [](auto&) {
    const uint8_t bytes[] = {0, 0xFF, 0x80, 'z'};
    return JValue{Data(bytes, sizeof bytes)};
  });
  EXPECT_TRUE(Helper::callStatic<bool>(kApp, "b"));
  EXPECT_EQ(Helper::callStatic<int>(kApp, "i"), -42);
  EXPECT_EQ(Helper::callStatic<int64_t>(kApp, "j"), int64_t{-1} << 50);
  EXPECT_EQ(Helper::callStatic<float>(kApp, "f"), 0.25f);
  EXPECT_EQ(Helper::callStatic<double>(kApp, "d"), 1.0 / 3);
  EXPECT_EQ(Helper::callStatic<std::vector<int>>(kApp, "ia"), (std::vector<int>{7, -1, 0, INT_MAX}));
  EXPECT_EQ(Helper::callStatic<Data>(kApp, "ba").text(), "\0\xFF\x80z"s);
}

TEST_F(JavaBridge, NullAndEmptyResultsReadAsEmpty) {
  for (const char* sig : {"()Ljava/lang/String;", "()[I", "()[B"})
    reg().define(kApp, "none", sig, [](auto&) { return JValue{nullptr}; });
  EXPECT_EQ(Helper::callStatic<std::string>(kApp, "none"), "");
  EXPECT_TRUE(Helper::callStatic<std::vector<int>>(kApp, "none").empty());
  EXPECT_TRUE(Helper::callStatic<Data>(kApp, "none").isNull());

  reg().define(kApp, "empty", "()[B", [](auto&) { return JValue{Data()}; });
  EXPECT_TRUE(Helper::callStatic<Data>(kApp, "empty").isNull());
  EXPECT_EQ(jni::toStdString(jenv(), jni::nullJavaString()), "");
  EXPECT_TRUE(jni::byteArrayToData(jenv(), nullptr).isNull());
}

TEST_F(JavaBridge, AHandlerOfTheWrongTypeGivesTheZeroValue) {
  reg().define(kApp, "i", "()I", [](auto&) { return JValue{std::string("7")}; });
  reg().define(kApp, "s", "()Ljava/lang/String;", [](auto&) { return JValue{int32_t{7}}; });
  reg().define(kApp, "fi", "()I", [](auto&) { return JValue{1e20}; });
  reg().define(kApp, "n", "()D", [](auto&) { return JValue{int32_t{3}}; });  // numbers widen
  EXPECT_EQ(Helper::callStatic<int>(kApp, "i"), 0);
  EXPECT_EQ(Helper::callStatic<std::string>(kApp, "s"), "");
  EXPECT_EQ(Helper::callStatic<int>(kApp, "fi"), 0);
  EXPECT_EQ(Helper::callStatic<double>(kApp, "n"), 3.0);
}

TEST_F(JavaBridge, AJavaExceptionIsClearedAndGivesTheZeroValue) {
  const auto raise = [](auto&) -> JValue { throw JavaException{"java/lang/IllegalStateException", "no"}; };
  reg().define(kApp, "s", "(Ljava/lang/String;)Ljava/lang/String;", raise);
  reg().define(kApp, "i", "()I", raise);
  reg().define(kApp, "b", "()[B", raise);
  reg().define(kApp, "v", "()V", [](auto&) -> JValue { throw std::runtime_error("boom"); });
  EXPECT_EQ(Helper::callStatic<std::string>(kApp, "s", kEmoji), "");
  EXPECT_EQ(Helper::callStatic<int>(kApp, "i"), 0);
  EXPECT_TRUE(Helper::callStatic<Data>(kApp, "b").isNull());
  Helper::callStatic<void>(kApp, "v");
  EXPECT_FALSE(env_->exceptionPending());
  EXPECT_EQ(logcap::count("Java exception in com/example/App."), 4u);
  EXPECT_TRUE(logcap::contains("com/example/App.s (Ljava/lang/String;)Ljava/lang/String;"));

  const auto calls = reg().calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_TRUE(calls[0].found);
  EXPECT_EQ(std::get<std::string>(calls[0].args.at(0)), kEmoji);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(calls[0].result));

  // The next call runs normally.
  reg().define(kApp, "ok", "()I", [](auto&) { return JValue{int32_t{1}}; });
  EXPECT_EQ(Helper::callStatic<int>(kApp, "ok"), 1);
}

TEST_F(JavaBridge, JavaArraysAreCopiedOut) {
  jbyteArray bytes = jenv()->NewByteArray(3);
  const jbyte in[] = {1, -2, 3};
  jenv()->SetByteArrayRegion(bytes, 0, 3, in);
  Data copy = jni::byteArrayToData(jenv(), bytes);
  const jbyte later[] = {9};
  jenv()->SetByteArrayRegion(bytes, 0, 1, later);
  EXPECT_EQ(copy.text(), "\x01\xFE\x03"s) << "the copy does not follow the Java array";
  jbyte back[3] = {};
  jenv()->GetByteArrayRegion(bytes, 0, 3, back);
  EXPECT_EQ(back[0], 9) << "released without copying back";
  EXPECT_EQ(back[1], -2);

  jintArray ints = jenv()->NewIntArray(4);
  const jint values[] = {10, 20, 30, 40};
  jenv()->SetIntArrayRegion(ints, 0, 4, values);
  EXPECT_EQ(jni::intArrayToVector(jenv(), ints), (std::vector<int32_t>{10, 20, 30, 40}));

  jenv()->DeleteLocalRef(bytes);
  jenv()->DeleteLocalRef(ints);
}

TEST_F(JavaBridge, JavaStringsCrossInModifiedUtf8) {
  const std::string text = "\0"s + kEmoji + "\xC3\xA9";
  jstring s = jni::newJavaString(jenv(), text);
  EXPECT_EQ(jenv()->GetStringUTFLength(s), 2 + 6 + 2);
  EXPECT_EQ(jni::toStdString(jenv(), s), text);
  jenv()->DeleteLocalRef(s);
}

// The desktop environment is only a good stand-in if it rejects what a JVM rejects; these are
// the breaches it must catch in native code.
TEST(DesktopEnv, CatchesBreachesOfTheJniRules) {
  DesktopEnv env;
  JNIEnv* e = env.env();
  logcap::setEcho(false);

  // Standard UTF-8 handed to NewStringUTF unconverted does not survive, as on a JVM.
  jstring raw = e->NewStringUTF(kEmoji.c_str());
  const char* chars = e->GetStringUTFChars(raw, nullptr);
  EXPECT_EQ(std::string(chars), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  e->ReleaseStringUTFChars(raw, chars);
  EXPECT_TRUE(env.misuses().empty());

  // A failed lookup leaves an exception pending; calling on without clearing it is a breach.
  EXPECT_EQ(e->FindClass("com/example/Nope"), nullptr);
  EXPECT_TRUE(e->ExceptionCheck());
  EXPECT_EQ(e->NewStringUTF("x"), nullptr);
  ASSERT_EQ(env.misuses().size(), 1u);
  e->ExceptionClear();

  e->ReleaseStringUTFChars(raw, chars);  // twice
  e->DeleteLocalRef(raw);
  e->DeleteLocalRef(raw);                // twice
  EXPECT_EQ(e->GetStringUTFLength(raw), 0);  // deleted
  EXPECT_EQ(env.misuses().size(), 4u);

  // A static call whose kind does not match the method's result is refused.
  JavaRegistry registry;
  DesktopEnv strict(registry);
  registry.define(kApp, "name", "()Ljava/lang/String;", [](auto&) { return JValue{std::string("n")}; });
  JNIEnv* s = strict.env();
  jclass cls = s->FindClass(kApp);
  jmethodID id = s->GetStaticMethodID(cls, "name", "()Ljava/lang/String;");
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(s->CallStaticIntMethodA(cls, id, nullptr), 0);
  EXPECT_EQ(strict.misuses().size(), 1u);
  jbyte* none = nullptr;
  s->GetByteArrayRegion(nullptr, 0, 0, none);
  EXPECT_EQ(strict.misuses().size(), 2u);

  // Out of range array access raises the Java exception rather than touching memory.
  jintArray ints = s->NewIntArray(2);
  jint buf[4];
  s->GetIntArrayRegion(ints, 1, 4, buf);
  EXPECT_TRUE(s->ExceptionCheck());
  s->ExceptionClear();
  EXPECT_EQ(strict.liveObjects(), 2u);
  strict.reset();
  EXPECT_EQ(strict.liveObjects(), 0u);
  logcap::setEcho(true);
}

TEST(JavaRegistryDefine, RefusesMalformedSignatures) {
  JavaRegistry registry;
  logcap::setEcho(false);
  const auto h = [](auto&) { return JValue{}; };
  for (const char* bad : {"", "V", "()", "(V)V", "(I", "()[V", "(L;)V", "(Ljava/lang/String)V", "()VV", "(Q)V"})
    EXPECT_FALSE(registry.define(kApp, "m", bad, h)) << bad;
  for (const char* good : {"()V", "([I[[BLjava/lang/String;JZ)[B", "(IILjava/lang/String;Ljava/lang/String;Z)V"})
    EXPECT_TRUE(registry.define(kApp, "m", good, h)) << good;
  EXPECT_FALSE(registry.define(kApp, "", "()V", h));
  EXPECT_FALSE(registry.define(kApp, "m", "()V", nullptr));
  EXPECT_TRUE(registry.hasClass(kApp));
  EXPECT_FALSE(registry.hasClass("com/example"));
  registry.clear();
  EXPECT_FALSE(registry.hasClass(kApp));
  logcap::setEcho(true);
}
