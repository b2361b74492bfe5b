#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/test/harness.h"

using namespace engine;
using engine::test::Harness;

namespace {

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"sfx/click.mp3", "sfx/match.mp3", "sfx/bg.mp3"})
      h.files().addVirtualFile(f, Data::fromString("ID3"));
  }
  Harness h;
};

TEST_F(AudioTest, IdsStatesAndPauseResumeAll) {
  const int music = AudioEngine::play("sfx/bg.mp3", true);
  const int a = AudioEngine::play("sfx/match.mp3");
  const int b = AudioEngine::play("sfx/match.mp3", false, 0.5f);
  EXPECT_EQ(music, 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_TRUE(AudioEngine::isLoop(music));
  EXPECT_EQ(AudioEngine::getVolume(b), 0.5f);
  EXPECT_EQ(AudioEngine::getFile(a), "sfx/match.mp3");

  // Nothing ends by itself.
  h.runScene(Scene::create());
  h.advance(30);
  for (int id : {music, a, b}) EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);

  // Stopping one instance leaves the other instance of the same file.
  AudioEngine::stop(b);
  EXPECT_EQ(AudioEngine::getState(b), AudioState::Error);
  EXPECT_EQ(AudioEngine::getState(a), AudioState::Playing);

  // Background and foreground: every paused sound resumes, the one paused before included.
  AudioEngine::pause(a);
  AudioEngine::pauseAll();
  EXPECT_EQ(AudioEngine::getState(music), AudioState::Paused);
  EXPECT_EQ(AudioEngine::getState(a), AudioState::Paused);
  AudioEngine::resumeAll();
  EXPECT_EQ(AudioEngine::getState(music), AudioState::Playing);
  EXPECT_EQ(AudioEngine::getState(a), AudioState::Playing);

  // Calls on ids that are not playing change nothing.
  AudioEngine::resume(99);
  AudioEngine::pause(b);
  EXPECT_EQ(AudioEngine::getState(99), AudioState::Error);
  EXPECT_EQ(AudioEngine::activeIds(), (std::vector<int>{music, a}));

  AudioEngine::stopAll();
  EXPECT_TRUE(AudioEngine::activeIds().empty());
  EXPECT_EQ(AudioEngine::play("sfx/click.mp3"), 3);  // ids are never reused
}

TEST_F(AudioTest, MissingFilesPlayAsInvalidIdAndAreLoggedOnce) {
  logcap::clear();
  EXPECT_EQ(AudioEngine::play("sfx/none.mp3"), AudioEngine::kInvalidId);
  EXPECT_EQ(AudioEngine::play("sfx/none.mp3"), AudioEngine::kInvalidId);
  EXPECT_EQ(AudioEngine::play(""), AudioEngine::kInvalidId);
  EXPECT_EQ(AudioEngine::getState(AudioEngine::kInvalidId), AudioState::Error);
  EXPECT_EQ(logcap::count("sound file not found: \"sfx/none.mp3\""), 1u);
  ASSERT_EQ(AudioEngine::journal().size(), 3u);
  EXPECT_EQ(AudioEngine::journal()[0].op, "play");
  EXPECT_EQ(AudioEngine::journal()[0].id, AudioEngine::kInvalidId);
  // The first real instance still gets id 0.
  EXPECT_EQ(AudioEngine::play("sfx/click.mp3"), 0);
}

TEST_F(AudioTest, PreloadAndUncacheBookkeeping) {
  std::vector<bool> done;
  AudioEngine::preload("sfx/click.mp3", [&](bool ok) { done.push_back(ok); });
  AudioEngine::preload("sfx/none.mp3", [&](bool ok) { done.push_back(ok); });
  AudioEngine::preload("sfx/match.mp3");
  EXPECT_EQ(done, (std::vector<bool>{true, false}));
  EXPECT_TRUE(AudioEngine::isCached("sfx/click.mp3"));
  EXPECT_FALSE(AudioEngine::isCached("sfx/none.mp3"));

  const int bg = AudioEngine::play("sfx/bg.mp3", true);
  EXPECT_TRUE(AudioEngine::isCached("sfx/bg.mp3"));  // playing caches too
  const int m1 = AudioEngine::play("sfx/match.mp3");
  const int m2 = AudioEngine::play("sfx/match.mp3");

  // Dropping a file stops its instances.
  AudioEngine::uncache("sfx/match.mp3");
  EXPECT_FALSE(AudioEngine::isCached("sfx/match.mp3"));
  EXPECT_EQ(AudioEngine::getState(m1), AudioState::Error);
  EXPECT_EQ(AudioEngine::getState(m2), AudioState::Error);
  EXPECT_EQ(AudioEngine::getState(bg), AudioState::Playing);

  AudioEngine::uncacheAll();
  EXPECT_FALSE(AudioEngine::isCached("sfx/click.mp3"));
  EXPECT_EQ(AudioEngine::getState(bg), AudioState::Error);
}

TEST_F(AudioTest, JournalRecordsEveryCallWithItsFrame) {
  h.runScene(Scene::create());
  AudioEngine::clearJournal();
  const uint64_t frame = Director::getInstance()->getTotalFrames();
  const int id = AudioEngine::play("sfx/click.mp3", false, 2.0f);  // clamped to 1
  h.step(3);
  AudioEngine::setVolume(id, -1);
  AudioEngine::setLoop(id, true);
  AudioEngine::pause(id);
  AudioEngine::pauseAll();
  AudioEngine::resumeAll();
  AudioEngine::resume(id);
  AudioEngine::stop(id);
  AudioEngine::stopAll();

  struct Want {
    const char* op;
    const char* file;
    int id;
    bool loop;
    float volume;
    uint64_t frame;
  };
  const std::vector<Want> want = {
      {"play", "sfx/click.mp3", id, false, 1, frame},
      {"setVolume", "sfx/click.mp3", id, false, 0, frame + 3},
      {"setLoop", "sfx/click.mp3", id, true, 0, frame + 3},
      {"pause", "sfx/click.mp3", id, true, 0, frame + 3},
      {"pauseAll", "", -1, false, 1, frame + 3},
      {"resumeAll", "", -1, false, 1, frame + 3},
      {"resume", "sfx/click.mp3", id, true, 0, frame + 3},
      {"stop", "sfx/click.mp3", id, true, 0, frame + 3},
      {"stopAll", "", -1, false, 1, frame + 3},
  };
  const auto& got = h.audio();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].op);
    EXPECT_EQ(got[i].op, want[i].op);
    EXPECT_EQ(got[i].file, want[i].file);
    EXPECT_EQ(got[i].id, want[i].id);
    EXPECT_EQ(got[i].loop, want[i].loop);
    EXPECT_EQ(got[i].volume, want[i].volume);
    EXPECT_EQ(got[i].frame, want[i].frame);
  }
}

}  // namespace
