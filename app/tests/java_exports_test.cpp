// The native methods of the app's main Java class, called as the Java side calls them: answers
// about the game, sign-in answers handed to the account store, picture events, and events for the
// own event service. Null Java strings read as the empty text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/settings.h"
#include "engine/events/event_dispatcher.h"
#include "engine/jni/jni_helper.h"
#include "engine/jni/jni_types.h"
#include "engine/scene/director.h"
#include "framework/services/config/deployment.h"
#include "game/social/deeplink_helper.h"
#include "host/java_registry.h"
#include "platform/mellix/image_pick.h"
#include "platform/mellix/mellix.h"
#include "platform/stats.h"
#include "platform/tests/online_support.h"

extern "C" {
// C linkage leaves the parameter types out of the symbol, so a declaration here that no longer
// matches its definition still links and passes wrong arguments at run time. Change both together.
jboolean Java_com_vorqane_mellix_Mellix_isMusicOn(JNIEnv*, jclass);
jstring Java_com_vorqane_mellix_Mellix_getUserToken(JNIEnv*, jclass);
jstring Java_com_vorqane_mellix_Mellix_getAdjustEventToken(JNIEnv*, jclass, jstring);
jint Java_com_vorqane_mellix_Mellix_getUserId(JNIEnv*, jclass);
void Java_com_vorqane_mellix_Mellix_openUrl(JNIEnv*, jclass, jstring);
void Java_com_vorqane_mellix_Mellix_onFacebookSignInRsp(JNIEnv*, jclass, jstring, jstring, jstring, jstring);
void Java_com_vorqane_mellix_Mellix_onGoogleSignInRsp(JNIEnv*, jclass, jstring, jstring, jstring, jstring);
void Java_com_vorqane_mellix_Mellix_onImagePicked(JNIEnv*, jclass, jstring, jint);
void Java_com_vorqane_mellix_Mellix_onImageSaved(JNIEnv*, jclass, jint);
void Java_com_vorqane_mellix_Mellix_reportKDEventWithParams(JNIEnv*, jclass, jstring, jstring);
void Java_com_vorqane_mellix_Mellix_reportKDEvent(JNIEnv*, jclass, jstring);
jstring Java_com_vorqane_mellix_Mellix_getPrivacyUrl(JNIEnv*, jclass);
}

namespace {

using engine::java::JavaRegistry;
using engine::java::JValue;
using engine::test::Reply;
using engine::test::Request;

// Runs the native methods against a desktop Java environment and canned server replies. The tests
// pass a null class to each call and play the Java side themselves through j() and text().
class JavaExportsTest : public online_test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    env = engine::java::DesktopEnv::instance().env();
    // Both Java sign-in methods take nothing, return nothing and do nothing, so starting a sign-in
    // brings no answer by itself; the test supplies it through the matching native method.
    for (const char* method : {"signInFacebook", "signInGoogle"})
      JavaRegistry::instance().define(mellix::kJavaClass, method, "()V", [](const auto&) { return JValue{}; });
    // Both addresses would accept a bind, so one sent by mistake shows up as a wrong request count
    // and not as a failed request.
    for (const char* path : {"/api/user/bindFacebook", "/api/user/bindGoogle"})
      h.http().on("POST", path, [](const Request&) { return Reply(200, "{}"); });
  }
  void TearDown() override {
    // Misuse of the Java environment fails the test even when its own expectations hold.
    // ADD_FAILURE does not return, so each misuse is listed and the base tear-down still runs.
    for (const std::string& m : engine::java::DesktopEnv::instance().misuses()) ADD_FAILURE() << m;
    OnlineTest::TearDown();
  }

  // A Java string of the text; nullopt gives the null reference.
  jstring j(const std::optional<std::string>& text) {
    // The optional is tested, not its text: "" still goes through newJavaString and only nullopt
    // becomes null, which keeps the two inputs apart.
    return text ? engine::jni::newJavaString(env, *text) : nullptr;
  }
  // The text of a Java result; "<null>" for the null reference.
  std::string text(jstring s) { return s ? engine::jni::toStdString(env, s) : "<null>"; }

  JNIEnv* env = nullptr;
};

TEST_F(JavaExportsTest, TheAnswersComeFromTheirOwners) {
  EXPECT_EQ(Java_com_vorqane_mellix_Mellix_isMusicOn(env, nullptr), JNI_TRUE) << "music is on by default";
  Settings::set(Settings::kMusicOn, false);
  EXPECT_EQ(Java_com_vorqane_mellix_Mellix_isMusicOn(env, nullptr), JNI_FALSE);

  // Asked before signIn(), so this is the answer for a player without an account; text() would
  // give "<null>" for a null reference.
  EXPECT_EQ(text(Java_com_vorqane_mellix_Mellix_getUserToken(env, nullptr)), "") << "empty, not null";
  EXPECT_EQ(Java_com_vorqane_mellix_Mellix_getUserId(env, nullptr), 0);
  // The four bytes are one character outside the basic plane, which a Java string holds as two
  // UTF-16 units. The token only comes back equal if the conversion handles such pairs in both
  // directions.
  signIn("tok-\xF0\x9F\x98\x80");
  EXPECT_EQ(text(Java_com_vorqane_mellix_Mellix_getUserToken(env, nullptr)), "tok-\xF0\x9F\x98\x80");
  EXPECT_EQ(Java_com_vorqane_mellix_Mellix_getUserId(env, nullptr), 7);

  // One pair goes in, so 1 is expected back. The lookups below depend on this table, hence the
  // assertion that stops the test.
  ASSERT_EQ(setAdjustEventTokens({{"Game_enter", "abc123"}}), 1u);
  EXPECT_EQ(text(Java_com_vorqane_mellix_Mellix_getAdjustEventToken(env, nullptr, j("Game_enter"))), "abc123");
  EXPECT_EQ(text(Java_com_vorqane_mellix_Mellix_getAdjustEventToken(env, nullptr, j("Game_finish"))), "<null>")
      << "an event without a token answers null, not the empty text";
  // The null name is looked up as the empty text, which has no entry in the table.
  EXPECT_EQ(text(Java_com_vorqane_mellix_Mellix_getAdjustEventToken(env, nullptr, j(std::nullopt))), "<null>");

  zorva::deployment().privacyUrl = "https://example.org/privacy";
  EXPECT_EQ(text(Java_com_vorqane_mellix_Mellix_getPrivacyUrl(env, nullptr)), "https://example.org/privacy");
}

// Only a non-empty identity binds: the access token for the one platform, the id token (the
// second text, whatever the others hold) for the other.
TEST_F(JavaExportsTest, SignInAnswersBindOnlyWithTheirIdentity) {
  using T = std::optional<std::string>;
  // The texts are optional so that a case can hand over null as well as "".
  struct Case {
    bool google;
    T uid, token, name, avatar;
    bool binds;
  };
  // The binding case has to stay last: requests add up over the loop, and an earlier bind would
  // turn the 0 expected by later cases of its platform into 1. Its other three texts are empty,
  // which shows that the id token alone is enough.
  const Case cases[] = {
      {false, "fb-1", "", "Ann", "a", false},
      {false, "fb-1", std::nullopt, "Ann", "a", false},
      {true, "g-1", "", "Ann", "a", false},
      {true, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
      {true, "", "id-token", "", "", true},
  };
  signIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.google ? "google " : "facebook ") << c.uid.value_or("<null>") << " "
                                    << c.token.value_or("<null>"));
    if (c.google) {
      AccountStore::shared()->signInGoogle();
      Java_com_vorqane_mellix_Mellix_onGoogleSignInRsp(env, nullptr, j(c.uid), j(c.token), j(c.name), j(c.avatar));
    } else {
      AccountStore::shared()->signInFaceBook();
      Java_com_vorqane_mellix_Mellix_onFacebookSignInRsp(env, nullptr, j(c.uid), j(c.token), j(c.name), j(c.avatar));
    }
    // Counting comes after settling, since a request still on its way would let an expected 0 pass
    // wrongly.
    h.settle();
    // Only the last case binds, so every request so far would be a fault.
    EXPECT_EQ(requestsTo(c.google ? "/api/user/bindGoogle" : "/api/user/bindFacebook").size(), c.binds ? 1u : 0u);
    if (c.binds) {
      // Compared as parsed JSON, so spacing does not matter, but an extra field such as the uid or
      // name would fail.
      EXPECT_EQ(nlohmann::json::parse(requestsTo("/api/user/bindGoogle").back().body.text()),
                (nlohmann::json{{"idToken", "id-token"}}));
      EXPECT_EQ(AccountStore::shared()->getAccountInfo()->type, AccountType::Google);
    }
  }
}

TEST_F(JavaExportsTest, PictureAnswersAreDispatchedWhileTheListenersHearThem) {
  engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  // No listener: nothing happens.
  Java_com_vorqane_mellix_Mellix_onImageSaved(env, nullptr, 1);
  // Events are not kept for later listeners: neither this path nor the 1 above may appear in the
  // lists checked at the end.
  Java_com_vorqane_mellix_Mellix_onImagePicked(env, nullptr, j("/p.png"), 0);

  std::vector<std::pair<std::string, int>> picked;
  std::vector<int> saved;
  // The user data is an untyped pointer, so each cast must match what its event carries: an
  // ImagePickResult here, an int32_t for the save event. The listeners copy the values out during
  // the dispatch and keep no pointer.
  dispatcher->addCustomListener(kImagePickerEvent, [&](engine::EventCustom* e) {
    const auto* r = static_cast<const ImagePickResult*>(e->getUserData());
    picked.emplace_back(r->path, r->status);
  });
  dispatcher->addCustomListener(kImageSaveEvent, [&](engine::EventCustom* e) {
    saved.push_back(*static_cast<const int32_t*>(e->getUserData()));
  });
  Java_com_vorqane_mellix_Mellix_onImagePicked(env, nullptr, j("/cache/\xF0\x9F\x98\x80.png"), 0);
  // A null path still reaches the listener, as "" with its status 2 unchanged.
  Java_com_vorqane_mellix_Mellix_onImagePicked(env, nullptr, j(std::nullopt), 2);
  Java_com_vorqane_mellix_Mellix_onImageSaved(env, nullptr, -1);
  EXPECT_EQ(picked, (std::vector<std::pair<std::string, int>>{{"/cache/\xF0\x9F\x98\x80.png", 0}, {"", 2}}));
  EXPECT_EQ(saved, std::vector<int>{-1});
}

TEST_F(JavaExportsTest, EventsAndLinksFromJavaAreHandedOn) {
  Java_com_vorqane_mellix_Mellix_reportKDEventWithParams(env, nullptr, j("Game_java"), j("not json {"));
  EXPECT_TRUE(engine::logcap::contains("parameters of Game_java are not JSON; event dropped"));
  // This call and the next three have no expectation of their own; they must get through null
  // names and parameters without crashing, and TearDown reports any misuse of the Java
  // environment.
  Java_com_vorqane_mellix_Mellix_reportKDEventWithParams(env, nullptr, j("Game_java"), j(std::nullopt));
  Java_com_vorqane_mellix_Mellix_reportKDEventWithParams(env, nullptr, j(std::nullopt), j(std::nullopt));
  Java_com_vorqane_mellix_Mellix_reportKDEvent(env, nullptr, j(std::nullopt));
  Java_com_vorqane_mellix_Mellix_reportKDEvent(env, nullptr, j("Game_java"));

  // The link is kept as it came: %E2%82%AC stays escaped and is not decoded to the euro sign.
  Java_com_vorqane_mellix_Mellix_openUrl(env, nullptr, j("kaldorcrodmere://b/token%E2%82%AC"));
  EXPECT_EQ(DeeplinkHelper::pendingUrl(), "kaldorcrodmere://b/token%E2%82%AC");
  Java_com_vorqane_mellix_Mellix_openUrl(env, nullptr, j(std::nullopt));
  EXPECT_EQ(DeeplinkHelper::pendingUrl(), "kaldorcrodmere://b/token%E2%82%AC")
      << "a null link keeps the waiting one";
}

}  // namespace
