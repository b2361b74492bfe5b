#include "engine/audio/audio_engine.h"

#include <cmath>
#include <map>
#include <set>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "engine/scene/director.h"

namespace engine {

namespace {

struct Instance {
  std::string file;
  bool loop = false;
  float volume = 1;
  AudioState state = AudioState::Playing;
};

struct State {
  int nextId = 0;
  std::map<int, Instance> instances;  // playing or paused
  std::set<std::string> cached;
  std::set<std::string> reportedMissing;
  std::vector<AudioRecord> journal;
};

State& state() {
  static State* s = new State();  // lives for the process; teardown may still stop sounds
  return *s;
}

const std::string& noFile() {
  static const std::string empty;
  return empty;
}

float clampVolume(float v) {
  if (!(v >= 0)) return 0;  // NaN and negatives
  return v > 1 ? 1.f : v;
}

uint64_t frameNow() {
  Director* d = Director::peekInstance();
  return d ? d->getTotalFrames() : 0;
}

void note(std::string op, const std::string& file, int id, bool loop = false, float volume = 1) {
  state().journal.push_back({std::move(op), file, id, loop, volume, frameNow()});
}

// Journals a call on one id with the instance's own file, loop flag and volume.
void noteId(const char* op, int id) {
  auto& s = state();
  auto it = s.instances.find(id);
  if (it == s.instances.end())
    note(op, noFile(), id);
  else
    note(op, it->second.file, id, it->second.loop, it->second.volume);
}

bool found(const std::string& file) {
  if (!file.empty() && FileSystem::getInstance()->fileExists(file)) return true;
  if (state().reportedMissing.insert(file).second) log("[AudioEngine] sound file not found: \"%s\"", file.c_str());
  return false;
}

}  // namespace

int AudioEngine::play(const std::string& file, bool loop, float volume, const AudioProfile* profile) {
  (void)profile;  // one profile exists; nothing limits instances
  volume = clampVolume(volume);
  auto& s = state();
  if (!found(file)) {
    note("play", file, kInvalidId, loop, volume);
    return kInvalidId;
  }
  const int id = s.nextId++;
  s.cached.insert(file);
  s.instances[id] = {file, loop, volume, AudioState::Playing};
  note("play", file, id, loop, volume);
  return id;
}

void AudioEngine::stop(int id) {
  noteId("stop", id);
  state().instances.erase(id);
}

void AudioEngine::stopAll() {
  note("stopAll", noFile(), kInvalidId);
  state().instances.clear();
}

void AudioEngine::pause(int id) {
  noteId("pause", id);
  auto& s = state();
  auto it = s.instances.find(id);
  if (it != s.instances.end()) it->second.state = AudioState::Paused;
}

void AudioEngine::resume(int id) {
  noteId("resume", id);
  auto& s = state();
  auto it = s.instances.find(id);
  if (it != s.instances.end()) it->second.state = AudioState::Playing;
}

void AudioEngine::pauseAll() {
  note("pauseAll", noFile(), kInvalidId);
  for (auto& [id, inst] : state().instances) inst.state = AudioState::Paused;
}

void AudioEngine::resumeAll() {
  note("resumeAll", noFile(), kInvalidId);
  for (auto& [id, inst] : state().instances) inst.state = AudioState::Playing;
}

void AudioEngine::setVolume(int id, float volume) {
  auto& s = state();
  auto it = s.instances.find(id);
  if (it != s.instances.end()) it->second.volume = clampVolume(volume);
  noteId("setVolume", id);
}

float AudioEngine::getVolume(int id) {
  auto& s = state();
  auto it = s.instances.find(id);
  return it != s.instances.end() ? it->second.volume : 0.f;
}

void AudioEngine::setLoop(int id, bool loop) {
  auto& s = state();
  auto it = s.instances.find(id);
  if (it != s.instances.end()) it->second.loop = loop;
  noteId("setLoop", id);
}

bool AudioEngine::isLoop(int id) {
  auto& s = state();
  auto it = s.instances.find(id);
  return it != s.instances.end() && it->second.loop;
}

AudioState AudioEngine::getState(int id) {
  auto& s = state();
  auto it = s.instances.find(id);
  return it != s.instances.end() ? it->second.state : AudioState::Error;
}

const std::string& AudioEngine::getFile(int id) {
  auto& s = state();
  auto it = s.instances.find(id);
  return it != s.instances.end() ? it->second.file : noFile();
}

std::vector<int> AudioEngine::activeIds() {
  std::vector<int> ids;
  for (const auto& [id, inst] : state().instances) ids.push_back(id);
  return ids;
}

void AudioEngine::preload(const std::string& file, std::function<void(bool)> done) {
  note("preload", file, kInvalidId);
  const bool ok = found(file);
  if (ok) state().cached.insert(file);
  if (done) done(ok);
}

bool AudioEngine::isCached(const std::string& file) { return state().cached.count(file) != 0; }

void AudioEngine::uncache(const std::string& file) {
  note("uncache", file, kInvalidId);
  auto& s = state();
  for (auto it = s.instances.begin(); it != s.instances.end();) {
    if (it->second.file == file)
      it = s.instances.erase(it);
    else
      ++it;
  }
  s.cached.erase(file);
}

void AudioEngine::uncacheAll() {
  note("uncacheAll", noFile(), kInvalidId);
  auto& s = state();
  s.instances.clear();
  s.cached.clear();
}

const std::vector<AudioRecord>& AudioEngine::journal() { return state().journal; }

void AudioEngine::clearJournal() { state().journal.clear(); }

void AudioEngine::reset() { state() = State(); }

}  // namespace engine
