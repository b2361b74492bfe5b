#include "engine/test/harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/audio/audio_engine.h"  // audio
#include "engine/base/clock.h"
#include "engine/base/main_queue.h"
#include "engine/base/random.h"
#include "engine/events/event_dispatcher.h"  // input
#include "engine/ui/widget.h"                // input
#include "engine/ui/edit_box.h"              // edit box
#include "engine/base/ref.h"
#include "engine/net/http_client.h"
#include "engine/platform/application.h"
#include "engine/platform/device.h"
#include "engine/platform/file_system.h"
#include "engine/platform/settings_store.h"
#include "engine/render/texture_cache.h"
#include "engine/test/http_server.h"
#include "engine/platform/gl_view.h"
#include "engine/platform/glue.h"
#include "engine/scene/director.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/test/background.h"
#include "engine/text/font_metrics.h"  // text

namespace engine::test {

namespace fs = std::filesystem;

namespace {

bool g_harnessAlive = false;

// A frame waits at most this long for background work before it runs anyway, so a wait is
// bounded by the frame count of its time-out.
constexpr auto kBackgroundWaitPerFrame = std::chrono::milliseconds(20);
// settle waits for the engine's own threads as long as they work; only a hang ends the wait.
// Well under the test's own time-out, far above any work the tests give them.
constexpr auto kEngineThreadsHangGuard = std::chrono::seconds(60);

std::string makeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "engine-harness-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    ADD_FAILURE() << "cannot make a temporary writable folder under " << fs::temp_directory_path();
    return {};
  }
  return buf.data();
}

int framesFor(float seconds, float dt) {
  if (!(dt > 0) || !(seconds > 0)) return 0;
  return static_cast<int>(std::ceil(seconds / dt - 1e-3));
}

void depthFirst(Node* n, const std::function<bool(Node*)>& visit) {
  for (Node* c : n->getChildren()) {
    if (visit(c)) return;
    depthFirst(c, visit);
  }
}

Node* findBelow(Node* root, const std::string& name) {
  if (!root) return nullptr;
  // Depth first: a child's subtree before its next sibling.
  for (Node* c : root->getChildren()) {
    if (c->getName() == name) return c;
    if (Node* hit = findBelow(c, name)) return hit;
  }
  return nullptr;
}

}  // namespace

Harness::Harness(HarnessConfig config) : config_(std::move(config)) {
  if (g_harnessAlive) ADD_FAILURE() << "only one test harness may exist at a time";
  g_harnessAlive = true;

  if (config_.writableDir.empty()) {
    writableDir_ = makeTempDir();
    ownsWritableDir_ = !writableDir_.empty();
  } else {
    writableDir_ = config_.writableDir;
    std::error_code ec;
    fs::create_directories(writableDir_, ec);
  }

  logcap::clear();
  clock::setWallBase(config_.wallClockBase);
  clock::resetFrameTime();
  random::seed(config_.seed);
  std::srand(config_.seed);
  GLView::setDefaultFrameSize(config_.frameSize);

  FileSystem* files = FileSystem::getInstance();
  if (!writableDir_.empty()) files->setWritableFolder(writableDir_);
  if (!config_.assetRoots.empty()) files->setSearchPaths(config_.assetRoots);
  Device::setLocale(config_.locale, config_.fullLocale);
  Device::setDPI(config_.dpi);
  TaskPool::getInstance()->setMode(config_.poolMode);
  addBackgroundProbe("http", [] { return net::HttpClient::hasInstance() && net::HttpClient::getInstance()->pendingCount() > 0; });
  addBackgroundProbe("tasks", [] { return TaskPool::hasInstance() && !TaskPool::getInstance()->isIdle(); });
  // textures: background loads decode at the next frame unless the test wants the loader thread.
  TextureCache::setDefaultAsyncMode(config_.threadedTextureLoads ? TextureCache::AsyncMode::Threaded
                                                                : TextureCache::AsyncMode::Deterministic);
  addBackgroundProbe("textures", [] {
    Director* d = Director::peekInstance();
    return d && d->getTextureCache()->pendingLoads() > 0;
  });

  Director* director = Director::getInstance();
  if (config_.createGLView) director->setView(GLView::create("harness"));
}

Harness::~Harness() {
  // The director exits and releases its scenes first, while the scheduler still exists.
  Director::destroyInstance();
  // Background work ends before anything it could call back into goes away.
  TaskPool::destroyInstance();
  net::HttpClient::destroyInstance();
  http_.reset();
  MainThreadQueue::shared().clear();
  // A test ends as a killed process would: nothing is written on its behalf.
  SettingsStore::killInstance();
  FileSystem::destroyInstance();
  Device::resetDefaults();
  AutoreleasePool::current().drain();
  GLView::resetStatics();
  // text
  resetFontState();
  // audio
  AudioEngine::reset();
  TextureCache::setDefaultAsyncMode(TextureCache::AsyncMode::Threaded);  // textures
  clock::resetFrameTime();
  clock::useRealClocks();
  if (ownsWritableDir_) {
    std::error_code ec;
    fs::remove_all(writableDir_, ec);
  }
  g_harnessAlive = false;
}

HttpServer& Harness::http() {
  if (!http_) {
    http_ = std::make_unique<HttpServer>();
    http_->start();
  }
  return *http_;
}

SettingsStore& Harness::settings() { return *SettingsStore::getInstance(); }

FileSystem& Harness::files() { return *FileSystem::getInstance(); }

// audio
const std::vector<AudioRecord>& Harness::audio() const { return AudioEngine::journal(); }

void Harness::restart() {
  SettingsStore::destroyInstance();
  SettingsStore::getInstance();
}

void Harness::kill() {
  SettingsStore::killInstance();
  SettingsStore::getInstance();
}

std::string Harness::writablePath(const std::string& name) const { return (fs::path(writableDir_) / name).string(); }

bool Harness::launch(std::function<void()> entryPoint) {
  glue::GlueConfig gc;
  gc.frameSize = config_.frameSize;
  gc.createGLView = false;  // the harness made its view already when asked to
  gc.entryPoint = std::move(entryPoint);
  bool ok = glue::start(gc);
  if (!Application::getInstance()) ADD_FAILURE() << "launch: no application object exists";
  return ok;
}

void Harness::runScene(Scene* scene) {
  Director* director = Director::getInstance();
  if (!director->getView()) {
    GLView* view = GLView::create("harness");
    view->setDesignResolution(config_.frameSize.width, config_.frameSize.height, ResolutionPolicy::ShowAll);
    director->setView(view);
    // A scene made before the view exists has no size yet.
    if (scene && scene->getContentSize() == Size{}) scene->setContentSize(director->getVisibleSize());
  }
  director->replaceScene(scene);
  step();
}

void Harness::step(int frames, float dt) {
  Director* director = Director::getInstance();
  for (int i = 0; i < frames; ++i) director->runFrame(dt);
}

void Harness::advance(float seconds, float dt) { step(framesFor(seconds, dt), dt); }

void Harness::addBackgroundProbe(std::string name, std::function<bool()> busy) {
  probes_.push_back({std::move(name), std::move(busy)});
}

bool Harness::backgroundBusy() const {
  for (const auto& p : probes_)
    if (p.busy && p.busy()) return true;
  return false;
}

void Harness::waitForBackground() const {
  auto until = std::chrono::steady_clock::now() + kBackgroundWaitPerFrame;
  while (MainThreadQueue::shared().pending() == 0 && backgroundBusy() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool Harness::runUntil(const std::function<bool()>& condition, float timeoutSeconds) {
  const float dt = 1.f / 60;
  int limit = framesFor(timeoutSeconds, dt);
  for (int i = 0;; ++i) {
    if (condition()) return true;
    if (i >= limit) break;
    waitForBackground();
    step(1, dt);
  }
  ADD_FAILURE() << "runUntil: the condition did not hold within " << timeoutSeconds << " s of frames";
  return false;
}

void Harness::settle(float timeoutSeconds) {
  auto idle = [this] {
    Director* d = Director::getInstance();
    Scene* running = d->getRunningScene();
    // Background work first: whatever it finished was queued for the GL thread before it went
    // idle, so a queue found empty afterwards really is empty.
    if (backgroundBusy()) return false;
    return MainThreadQueue::shared().pending() == 0 && !d->getNextScene() && !(running && running->isTransition());
  };
  const float dt = 1.f / 60;
  int limit = framesFor(timeoutSeconds, dt);
  for (int i = 0;; ++i) {
    if (idle()) return;
    if (i >= limit) break;
    // Frames run only once the engine's threads are done or have handed the GL thread work: on
    // a loaded machine their work takes longer in wall time, never more frames.
    if (!waitForEngineThreads(kEngineThreadsHangGuard)) {
      const char* busy = busyEngineThread();
      ADD_FAILURE() << "settle: " << (busy ? busy : "background work") << " still busy after "
                    << std::chrono::duration_cast<std::chrono::seconds>(kEngineThreadsHangGuard).count() << " s";
      return;
    }
    waitForBackground();
    step(1, dt);
  }
  ADD_FAILURE() << "settle: still busy after " << timeoutSeconds << " s of frames";
}

Scene* Harness::runningScene() const {
  Director* d = Director::peekInstance();
  return d ? d->getRunningScene() : nullptr;
}

Node* Harness::find(const std::string& name, Node* root) const {
  return findBelow(root ? root : runningScene(), name);
}

std::vector<Node*> Harness::findAll(const std::function<bool(Node*)>& predicate, Node* root) const {
  std::vector<Node*> out;
  Node* start = root ? root : runningScene();
  if (!start || !predicate) return out;
  depthFirst(start, [&](Node* n) {
    if (predicate(n)) out.push_back(n);
    return false;
  });
  return out;
}

Node* Harness::findPath(const std::string& path, Node* root) const {
  Node* at = root ? root : runningScene();
  size_t pos = 0;
  while (at && pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (!part.empty()) at = findBelow(at, part);
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  return at == (root ? root : runningScene()) ? nullptr : at;
}

std::string Harness::dump(Node* root, const DumpOptions& options) const {
  return dumpTree(root ? root : runningScene(), options);
}

nlohmann::json Harness::toJson(Node* root) const { return treeToJson(root ? root : runningScene()); }

Vec2 Harness::worldCenter(const Node* node) const {
  if (!node) return {};
  const Size& s = node->getContentSize();
  return node->nodeToWorldTransform().applyToRect({0, 0, s.width, s.height}).center();
}

bool Harness::isShown(const Node* node) const {
  if (!node || !node->isRunning() || node->getDisplayedOpacity() == 0) return false;
  for (const Node* n = node; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

std::vector<LogLine> Harness::log() const { return logcap::lines(); }

// ---------------------------------------------------------------- input

namespace {
void sendTouch(TouchPhase phase, Vec2 p, int id) {
  Director::getInstance()->getEventDispatcher()->dispatchTouches(phase, {TouchPoint{id, p}});
}

void sendKey(KeyCode key, bool pressed) {
  Director* d = Director::getInstance();
  if (GLView* view = d->getView())
    view->dispatchKey(key, pressed);
  else
    d->getEventDispatcher()->dispatchKey(key, pressed);
}
}  // namespace

void Harness::touchDown(Vec2 p, int id) { sendTouch(TouchPhase::Began, p, id); }
void Harness::touchMove(Vec2 p, int id) { sendTouch(TouchPhase::Moved, p, id); }
void Harness::touchUp(Vec2 p, int id) { sendTouch(TouchPhase::Ended, p, id); }

void Harness::touchCancel(int id) {
  Touch* t = Director::getInstance()->getEventDispatcher()->findTouch(id);
  sendTouch(TouchPhase::Cancelled, t ? t->getLocation() : Vec2{}, id);
}

void Harness::tap(Vec2 p, int holdFrames) {
  touchDown(p);
  if (holdFrames > 0) step(holdFrames);
  touchUp(p);
}

void Harness::tapNode(const Node* node) {
  if (!node) {
    ADD_FAILURE() << "tapNode: no node";
    return;
  }
  tap(worldCenter(node));
}

bool Harness::tapByName(const std::string& name) {
  Node* n = find(name);
  if (!n) return false;
  tapNode(n);
  return true;
}

void Harness::drag(Vec2 from, Vec2 to, int steps, int framesPerStep) {
  if (steps < 1) steps = 1;
  touchDown(from);
  for (int i = 1; i <= steps; ++i) {
    if (framesPerStep > 0) step(framesPerStep);
    touchMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
  }
  touchUp(to);
}

void Harness::touchFramePixels(Vec2 pixels, TouchPhase phase, int id) {
  GLView* view = Director::getInstance()->getView();
  if (!view) {
    ADD_FAILURE() << "touchFramePixels: no GL view";
    return;
  }
  const intptr_t ids[] = {id};
  const float xs[] = {pixels.x};
  const float ys[] = {pixels.y};
  switch (phase) {
    case TouchPhase::Began:
      view->handleTouchesBegin(1, ids, xs, ys);
      break;
    case TouchPhase::Moved:
      view->handleTouchesMove(1, ids, xs, ys);
      break;
    case TouchPhase::Ended:
      view->handleTouchesEnd(1, ids, xs, ys);
      break;
    case TouchPhase::Cancelled:
      view->handleTouchesCancel(1, ids, xs, ys);
      break;
  }
}

void Harness::keyDown(KeyCode key) { sendKey(key, true); }
void Harness::keyUp(KeyCode key) { sendKey(key, false); }

void Harness::pressBack() {
  keyDown(KeyCode::Back);
  keyUp(KeyCode::Back);
}

// edit box
bool Harness::type(ui::EditBox* box, const std::string& text, bool pressReturn) {
  if (!box) {
    ADD_FAILURE() << "type: no edit box";
    return false;
  }
  return box->simulateTyping(text, pressReturn);
}

std::vector<std::string> Harness::topListenersAt(Vec2 p) const {
  std::vector<std::string> out;
  for (const ListenerInfo& info : Director::getInstance()->getEventDispatcher()->listenersInOrder(Event::Type::Touch)) {
    auto* l = static_cast<TouchListener*>(info.listener);
    if (!l->onTouchBegan) continue;
    if (!info.node) {
      out.push_back("fixed:" + std::to_string(info.fixedPriority));
      continue;
    }
    auto* w = dynamic_cast<ui::Widget*>(info.node);
    bool own = w && w->getTouchListener() == l;
    if (own && !w->claimsTouchAt(p)) continue;
    out.push_back(info.node->getName());
    if (own && l->isSwallowTouches()) break;
  }
  return out;
}

}  // namespace engine::test
