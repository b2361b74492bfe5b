#include "engine/test/background.h"

#include <thread>

#include "engine/base/main_queue.h"
#include "engine/concurrency/task_pool.h"
#include "engine/net/http_client.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"

namespace engine::test {

const char* busyEngineThread() {
  if (net::HttpClient::hasInstance() && net::HttpClient::getInstance()->pendingCount() > 0) return "http";
  // Manual mode has no worker: its tasks wait for the test's runPending, not for time.
  if (TaskPool::hasInstance() && TaskPool::getInstance()->mode() == TaskPool::Mode::Threaded &&
      !TaskPool::getInstance()->isIdle())
    return "tasks";
  Director* d = Director::peekInstance();
  if (d && d->getTextureCache()->pendingLoads() > 0) return "textures";
  return nullptr;
}

bool waitForEngineThreads(std::chrono::milliseconds hangGuard) {
  const auto until = std::chrono::steady_clock::now() + hangGuard;
  while (MainThreadQueue::shared().pending() == 0 && busyEngineThread()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace engine::test
