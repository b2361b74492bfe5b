#pragma once
// The desktop's ad layer, scriptable per request, for tests and game-sim: what isAdReady answers
// and how each rewarded video shown through "com/vorqane/ad/MellixAds" ends. The answers arrive
// as a phone's do: through the native methods of "com/vorqane/ad/AdProvider", called on the GL
// thread one step a frame, starting the frame after showAd.
//
// Requests take the queued scripts in order; when the queue is empty the default answers. A
// script decides isAdReady while it is next in line, and showAd takes it.
//
// The native methods are handed in by the caller, since they belong to the game above this
// library (app/launch/ad_exports.h declares them).
#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/java_registry.h"

namespace engine::java {

// How the ad layer answers one rewarded-video request.
enum class AdAnswer {
  kCompleted,    // started, showing, completed, closed: the reward is earned
  kClosedEarly,  // started, showing, closed
  kFailed,       // failed
  kNoAnswer,     // nothing, ever
};

struct AdScript {
  bool ready = true;  // what isAdReady answers while this script is next
  AdAnswer answer = AdAnswer::kCompleted;
};

// The native methods of "com/vorqane/ad/AdProvider" the answers arrive through.
struct AdProviderNatives {
  void (*onRewardAdStarted)(JNIEnv*, jclass) = nullptr;
  void (*onRewardAdShowing)(JNIEnv*, jclass) = nullptr;
  void (*onRewardAdCompleted)(JNIEnv*, jclass) = nullptr;
  void (*onRewardAdClosed)(JNIEnv*, jclass) = nullptr;
  void (*onRewardAdFailed)(JNIEnv*, jclass) = nullptr;
};

class DesktopAds {
 public:
  struct Shown {
    int32_t unit = 0;
    std::string placement;
    AdAnswer answer = AdAnswer::kCompleted;
  };

  explicit DesktopAds(AdProviderNatives natives, JavaRegistry& registry = JavaRegistry::instance());
  // Answers still to come are dropped.
  ~DesktopAds();
  DesktopAds(const DesktopAds&) = delete;
  DesktopAds& operator=(const DesktopAds&) = delete;

  // Defines isAdReady and showAd of the advertising class over whatever answered them before.
  void install();

  // The script of the next request that finds the queue empty so far.
  void push(AdScript script);
  // For requests when the queue is empty; ready and completed unless set.
  void setDefault(AdScript script) { default_ = script; }
  size_t queued() const { return queue_.size(); }

  // Every showAd so far, with the answer it was given.
  const std::vector<Shown>& shown() const { return shown_; }
  // Callbacks still to be sent.
  size_t pendingCallbacks() const { return pending_.size(); }

 private:
  using Native = void (*)(JNIEnv*, jclass);

  const AdScript& next() const { return queue_.empty() ? default_ : queue_.front(); }
  void onShowAd(int32_t unit, const std::string& placement);
  void sendOne();

  AdProviderNatives natives_;
  JavaRegistry& registry_;
  AdScript default_;
  std::deque<AdScript> queue_;
  std::deque<Native> pending_;
  std::vector<Shown> shown_;
};

}  // namespace engine::java
