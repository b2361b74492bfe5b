#pragma once
// Sound effects and music, without sound output. Every instance's state is tracked exactly
// and every call is journalled, so tests can read what was played, stopped and paused.
//
// - Files are resolved through the file utilities. A file that cannot be found plays as
//   kInvalidId (logged once per file, journalled all the same).
// - Ids start at 0 and increase; they are never reused.
// - An instance plays until it is stopped: durations are unknown, so nothing ends by itself.
// - pauseAll pauses every playing instance; resumeAll resumes every paused one.
// - Playing a file caches it, as preload does; uncache stops the file's instances and drops
//   it from the cache.
// GL thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class AudioState { Error = -1, Playing = 1, Paused = 2 };

struct AudioProfile {
  std::string name = "default";
};

struct AudioRecord {
  std::string op;    // "play", "stop", "stopAll", "pause", "resume", "pauseAll", "resumeAll",
                     // "setVolume", "setLoop", "preload", "uncache", "uncacheAll"
  std::string file;  // the file the call names or the id's file; "" for calls on all
  int id = -1;       // the id the call names or returned; -1 for calls on all
  bool loop = false;
  float volume = 1.0f;
  uint64_t frame = 0;  // the director's frame count at the call (0 without a director)
};

class AudioEngine {
 public:
  static constexpr int kInvalidId = -1;

  static int play(const std::string& file, bool loop = false, float volume = 1.0f,
                  const AudioProfile* profile = nullptr);
  static void stop(int id);
  static void stopAll();
  static void pause(int id);
  static void resume(int id);
  static void pauseAll();
  static void resumeAll();

  // Volumes are clamped to [0, 1] (NaN reads as 0).
  static void setVolume(int id, float volume);
  static float getVolume(int id);
  static void setLoop(int id, bool loop);
  static bool isLoop(int id);
  // Error for an id that is not playing or paused.
  static AudioState getState(int id);
  static const std::string& getFile(int id);
  // Playing and paused instances, in id order.
  static std::vector<int> activeIds();

  // Caches the file; `done` runs at once with whether it was found.
  static void preload(const std::string& file, std::function<void(bool)> done = {});
  static bool isCached(const std::string& file);
  static void uncache(const std::string& file);
  static void uncacheAll();

  static const std::vector<AudioRecord>& journal();
  static void clearJournal();

  // Forgets everything: instances, cache, journal and the id counter (test reset).
  static void reset();
};

}  // namespace engine
