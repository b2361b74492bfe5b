/*
 * Drives a deep link and a platform sign-in from outside the game, one step per frame.
 * beforeLaunch stores the options and, for a sign-in, prepares the account server, the Java
 * answers and the listener; afterFrame then hands over the link, answers a pending platform
 * request and starts the sign-in; end undoes the server and listener. All of them work on one
 * static State, so a process has a single run, and beforeLaunch has to come first.
 */
#include "tools/sim/social_bot.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/jni/jni_helper.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/test/http_server.h"
#include "game/social/account_store.h"
#include "game/social/deeplink_helper.h"
#include "host/desktop_env.h"
#include "host/java_registry.h"
#include "platform/mellix/mellix.h"
#include "tools/sim/offline_api.h"

extern "C" {
// Declared by hand so the bot can call the exported JNI entry points directly, as the Java side
// would. The names and parameters must match the definitions for the link to succeed and the
// arguments to arrive intact.
void Java_com_vorqane_mellix_Mellix_openUrl(JNIEnv*, jclass, jstring);
void Java_com_vorqane_mellix_Mellix_onFacebookSignInRsp(JNIEnv*, jclass, jstring, jstring, jstring, jstring);
void Java_com_vorqane_mellix_Mellix_onGoogleSignInRsp(JNIEnv*, jclass, jstring, jstring, jstring, jstring);
}

namespace socialbot {

namespace {

// The player asks to sign in before the bot's next tap.
constexpr double kSceneSettle = 0.5;

const char* typeName(AccountType type) {
  switch (type) {
    case AccountType::Facebook: return "facebook";
    case AccountType::Apple: return "apple";
    case AccountType::Google: return "google";
    default: return "guest";
  }
}

void printAccount(const char* when) {
  const AccountInfo* info = AccountStore::shared()->getAccountInfo();
  if (!info) {
    std::printf("account %s: none\n", when);
    return;
  }
  std::printf("account %s: %s, id %d\n", when, typeName(info->type), info->id);
}

class AccountPrinter final : public AccountListener {
 public:
  void onAccountChanged() override { printAccount("changed"); }
};

struct State {
  SocialRunOptions options;
  std::unique_ptr<engine::test::HttpServer> server;
  // Registered by address with the account store, so it lives in the static State until end
  // removes it.
  AccountPrinter printer;
  bool linkHanded = false;
  bool linkWaiting = false;
  bool signInStarted = false;
  const char* platformAnswer = nullptr;  // the Java method asked to sign in, until it answers
  engine::Scene* scene = nullptr;
  double sceneSince = -1;
};

State& state() {
  static State s;
  return s;
}

JNIEnv* env() { return engine::java::DesktopEnv::instance().env(); }
jstring j(const std::string& text) { return engine::jni::newJavaString(env(), text); }

// The account server: a guest per registration, every bind accepted, no cloud copy.
void startAccountServer(State& s) {
  s.server = std::make_unique<engine::test::HttpServer>();
  s.server->on("POST", "/api/user/register",
               [](const engine::test::Request&) { return engine::test::Reply(200, R"({"token":"sim-guest","id":4242})"); });
  for (const char* path : {"/api/user/bindFacebook", "/api/user/bindGoogle", "/api/user/bindApple"})
    s.server->on("POST", path, [](const engine::test::Request&) { return engine::test::Reply(200, "{}"); });
  // The server is started before its base address is read and written into the deployment file.
  s.server->start();
  pointApiAt(s.server->baseUrl() + "/api/");
}

// The desktop Java side's sign-in: the platform answers at the next frame, as its activity would.
void defineSignInAnswers(State& s) {
  // The Java method only records which platform was asked and returns. The response comes from
  // answerPlatform in a later afterFrame, so the game never gets it inside its own sign-in call.
  // Capturing s by reference works because State is static.
  for (const char* method : {"signInFacebook", "signInGoogle"})
    engine::java::JavaRegistry::instance().define(mellix::kJavaClass, method, "()V", [&s, method](const auto&) {
      s.platformAnswer = method;
      return engine::java::JValue{};
    });
}

void handLink(State& s, double now) {
  s.linkHanded = true;
  Java_com_vorqane_mellix_Mellix_openUrl(env(), nullptr, j(s.options.link));
  // A URL still pending right after the call means the game kept the link for later; afterFrame
  // then watches for it to clear. The refusal is tested first in the printed line, so it wins over
  // the other two outcomes.
  s.linkWaiting = !DeeplinkHelper::pendingUrl().empty();
  std::printf("link at %.1f s: %s, %s\n", now, s.options.link.c_str(),
              !DeeplinkHelper::canOpen(s.options.link) ? "refused"
              : s.linkWaiting                           ? "kept until the home scene is ready"
                                                        : "opened");
}

void answerPlatform(State& s) {
  const std::string method = s.platformAnswer;
  // Cleared before the response is delivered, so a sign-in asked for during that call is kept for
  // the next frame instead of being wiped.
  s.platformAnswer = nullptr;
  if (method == "signInFacebook")
    Java_com_vorqane_mellix_Mellix_onFacebookSignInRsp(env(), nullptr, j("sim-fb-uid"), j("sim-fb-access"), j("Sim"),
                                                       j(""));
  else
    Java_com_vorqane_mellix_Mellix_onGoogleSignInRsp(env(), nullptr, j("sim-google-uid"), j("sim-google-id-token"),
                                                     j("Sim"), j(""));
}

void startSignIn(State& s) {
  s.signInStarted = true;
  printAccount("before sign-in");
  AccountStore* store = AccountStore::shared();
  const std::string& platform = s.options.signIn;
  if (platform == "facebook") {
    store->signInFaceBook();
  } else if (platform == "google") {
    store->signInGoogle();
  } else if (!store->isSignInAppleSupported()) {
    // The sign-in dialog offers no Apple button here.
    std::printf("account: apple sign-in is not offered on this platform\n");
    return;
  } else {
    store->signInApple();
  }
  std::printf("account: %s sign-in started\n", platform.c_str());
}

}  // namespace

// Returns false for an unknown flag and also for a known one that comes last without its value. On
// a match i is left on the value, so the caller's own increment moves past both.
bool parseArg(int argc, char** argv, int& i, SocialRunOptions& out, bool& usage) {
  const std::string arg = argv[i];
  const bool hasValue = i + 1 < argc;
  if (arg == "--link" && hasValue) {
    out.link = argv[++i];
  } else if (arg == "--link-at" && hasValue) {
    char* end = nullptr;
    out.linkAt = std::strtod(argv[++i], &end);
    // Trailing text such as "12x" is refused because end stops at the x. The negated comparison
    // also refuses "nan", which a plain linkAt < 0 would let through.
    usage = *end != '\0' || !(out.linkAt >= 0);
  } else if (arg == "--sign-in" && hasValue) {
    out.signIn = argv[++i];
    usage = out.signIn != "google" && out.signIn != "facebook" && out.signIn != "apple";
  } else {
    return false;
  }
  return true;
}

void beforeLaunch(const SocialRunOptions& options) {
  State& s = state();
  s.options = options;
  // Without a sign-in the API address, the Java methods and the listener list stay untouched, and
  // end later finds no server and does nothing.
  if (options.signIn.empty()) return;
  startAccountServer(s);
  defineSignInAnswers(s);
  AccountStore::shared()->addListener(&s.printer);
}

void afterFrame(double now) {
  State& s = state();
  // The default linkAt of -1 makes this true on the first call; linkHanded keeps it to one
  // hand-over.
  if (!s.options.link.empty() && !s.linkHanded && now >= s.options.linkAt) handLink(s, now);
  if (s.linkWaiting && DeeplinkHelper::pendingUrl().empty()) {
    s.linkWaiting = false;
    std::printf("link at %.1f s: opened once the home scene was ready\n", now);
  }
  // Runs before the sign-in step below, so a request made there waits for the next call.
  if (s.platformAnswer) answerPlatform(s);
  if (s.options.signIn.empty() || s.signInStarted) return;
  // The player signs in from the settings, which every scene offers: once a scene has stood
  // still for a moment.
  engine::Scene* running = engine::Director::getInstance()->getRunningScene();
  if (!running || running->isTransition()) {
    s.sceneSince = -1;
    return;
  }
  if (running != s.scene) {
    s.scene = running;
    s.sceneSince = now;
  }
  // A scene first seen at 3.0 starts the sign-in on the first call at 3.5 or later. Another scene
  // in between restarts the wait.
  if (now - s.sceneSince >= kSceneSettle) startSignIn(s);
}

void end() {
  State& s = state();
  if (!s.server) return;
  // The listener goes first, so nothing later is printed as a change, and the closing account line
  // is written once.
  AccountStore::shared()->removeListener(&s.printer);
  printAccount("at the end");
  s.server->stop();
  s.server.reset();
}

}  // namespace socialbot
