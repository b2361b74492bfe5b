#pragma once
// Drives one configured engine from a test: frames on the virtual clock, a fresh writable folder,
// a fixed seed and wall-clock base, and reading the scene tree back. Its destructor resets every
// engine singleton, so tests of the engine itself can share a process.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_engine.h"  // audio
#include "engine/base/log.h"
#include "engine/concurrency/task_pool.h"
#include "engine/platform/file_system.h"
#include "engine/platform/settings_store.h"
#include "engine/test/http_server.h"
#include "engine/events/key_code.h"   // input
#include "engine/platform/gl_view.h"  // input
#include "engine/math/geometry.h"
#include "engine/scene/tree_dump.h"

namespace engine {
class Node;
class Scene;
namespace ui { class EditBox; }  // edit box
}  // namespace engine

namespace engine::test {

using engine::DumpOptions;

struct HarnessConfig {
  Size frameSize = {750, 1334};
  // false: the application makes its own view at launch; true: a view exists beforehand.
  bool createGLView = false;
  std::vector<std::string> assetRoots = {};  // search paths, fixture folders first
  std::string writableDir = {};              // empty: a fresh temporary folder, removed afterwards
  uint32_t seed = 12345;
  int64_t wallClockBase = 1700000000;
  std::string locale = "en", fullLocale = "en_US";
  int dpi = 320;
  // Threaded by default; Manual for a test that must control interleavings (runPending).
  TaskPool::Mode poolMode = TaskPool::Mode::Threaded;
  // Background texture loads: false decodes at the next frame on the GL thread (same order and
  // frame as the loader thread would give, without the timing); true uses the loader thread.
  bool threadedTextureLoads = false;
};

class Harness {
 public:
  explicit Harness(HarnessConfig config = {});
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  const HarnessConfig& config() const { return config_; }
  const std::string& writableDir() const { return writableDir_; }
  std::string writablePath(const std::string& name) const;

  // Runs the application through the glue: the entry point (when given) makes the application
  // object, then initContextAttributes and onLaunch run. Answers onLaunch's result; a missing
  // application object fails the test.
  bool launch(std::function<void()> entryPoint = nullptr);
  // Runs the scene as the running scene and steps one frame so it has entered. Makes a view
  // of the frame size first when none exists.
  void runScene(Scene* scene);

  void step(int frames = 1, float dt = 1.f / 60);
  // Whole frames of dt covering the given time (5 s at 1/60 s is 300 frames).
  void advance(float seconds, float dt = 1.f / 60);
  // Steps frames until the condition holds; fails the test after timeoutSeconds of frames.
  // While background work is busy and nothing is queued for the GL thread, each frame waits a
  // little real time for it.
  bool runUntil(const std::function<bool()>& condition, float timeoutSeconds = 5);
  // Steps until nothing is queued for the GL thread, no background work is busy and no scene
  // switch or transition is under way; fails the test on time-out. The time-out counts frames:
  // while the engine's own threads (HTTP, task pool, texture loads) work, no frame runs, however
  // long they take.
  void settle(float timeoutSeconds = 5);
  // Background work that frames depend on (HTTP, downloads, the task pool) reports here whether
  // it is busy.
  void addBackgroundProbe(std::string name, std::function<bool()> busy);

  // ---- input, between frames, at world positions (design units, y up)
  void touchDown(Vec2 p, int id = 0);
  void touchMove(Vec2 p, int id = 0);
  void touchUp(Vec2 p, int id = 0);
  // At the touch's last location.
  void touchCancel(int id = 0);
  // Down, holdFrames frames, up.
  void tap(Vec2 p, int holdFrames = 0);
  // Taps the world centre of the node's bounding box; a null node fails the test.
  void tapNode(const Node* node);
  // Answers false when no node has that name.
  bool tapByName(const std::string& name);
  // Down at from, then per step framesPerStep frames and a move one step closer; up at to.
  void drag(Vec2 from, Vec2 to, int steps = 10, int framesPerStep = 1);
  // Through the GL view's conversion of frame pixels (y down); without a view the test fails.
  void touchFramePixels(Vec2 pixels, TouchPhase phase, int id = 0);
  void keyDown(KeyCode key);
  void keyUp(KeyCode key);
  // The back key (code 6) pressed and released.
  void pressBack();
  // The touch listeners a touch beginning at p would ask, in order, by node name ("fixed:N" for a
  // fixed priority N). A widget's own listener is listed only when the widget would claim the
  // touch, and a swallowing one ends the list; other listeners decide for themselves and are
  // always listed. Nothing is dispatched.
  std::vector<std::string> topListenersAt(Vec2 p) const;
  // edit box: the keyboard's work (EditBox::simulateTyping): editing opens when it is not open,
  // the text is set and reported once, then with return editing ends and return is reported.
  // False when the box cannot edit; a null box fails the test.
  bool type(ui::EditBox* box, const std::string& text, bool pressReturn = true);

  // ---- reading back (root defaults to the running scene)
  Scene* runningScene() const;
  // Depth first in insertion order below root (root itself is not matched).
  Node* find(const std::string& name, Node* root = nullptr) const;
  std::vector<Node*> findAll(const std::function<bool(Node*)>& predicate, Node* root = nullptr) const;
  // "a/b/c": each name searched depth first below the node found for the previous one.
  Node* findPath(const std::string& path, Node* root = nullptr) const;
  std::string dump(Node* root = nullptr, const DumpOptions& options = {}) const;
  nlohmann::json toJson(Node* root = nullptr) const;
  // The centre of the node's bounding box in world space.
  Vec2 worldCenter(const Node* node) const;
  // Running, visible up the chain, and a displayed opacity above 0.
  bool isShown(const Node* node) const;
  std::vector<LogLine> log() const;

  // ---- subsystems
  // The loopback server, started on first use; it stops with the harness.
  HttpServer& http();
  SettingsStore& settings();
  FileSystem& files();
  // audio: every audio engine call so far
  const std::vector<AudioRecord>& audio() const;
  // Orderly shutdown of the settings store (it writes its file), then a fresh load from the
  // same writable folder: what a process restart keeps.
  void restart();
  // The process dies: unflushed settings are lost, then a fresh load as after a restart.
  void kill();

 private:
  bool backgroundBusy() const;
  void waitForBackground() const;

  struct Probe {
    std::string name;
    std::function<bool()> busy;
  };

  HarnessConfig config_;
  std::string writableDir_;
  bool ownsWritableDir_ = false;
  std::vector<Probe> probes_;
  std::unique_ptr<HttpServer> http_;
};

}  // namespace engine::test
