#pragma once

#include <chrono>

namespace engine::test {

// The engine's own background threads: HTTP requests in flight, the task pool's workers and
// texture loads. Each ends by itself and hands its result to the GL thread through the main
// queue, so waiting for it needs no frames.
// The first of them that is busy ("http", "tasks", "textures"), or null when all are idle.
const char* busyEngineThread();

// Blocks until the GL thread has queued work or the engine's background threads are idle, so
// virtual time does not run on while they work, however slow a loaded machine makes them.
// Answers false when they are still busy after the hang guard.
bool waitForEngineThreads(std::chrono::milliseconds hangGuard = std::chrono::seconds(60));

}  // namespace engine::test
