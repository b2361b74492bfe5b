#include "engine/base/ref.h"

#include <atomic>
#include <cassert>

#include "engine/base/log.h"

namespace engine {

namespace {
std::atomic<size_t> g_live{0};
}

Ref::Ref() { ++g_live; }

Ref::~Ref() { --g_live; }

void Ref::retain() {
  assert(refCount_ > 0 && "retain of a freed object");
  ++refCount_;
}

void Ref::release() {
  assert(refCount_ > 0 && "over-release");
  if (refCount_ == 0) {
    log("[Ref] release of an object with no reference left");
    return;
  }
  if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::current().add(this);
  return this;
}

size_t Ref::liveCount() { return g_live.load(); }

AutoreleasePool& AutoreleasePool::current() {
  static AutoreleasePool pool;
  return pool;
}

void AutoreleasePool::add(Ref* object) { objects_.push_back(object); }

bool AutoreleasePool::contains(const Ref* object) const {
  return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

void AutoreleasePool::drain() {
  std::vector<Ref*> batch;
  std::swap(batch, objects_);
  for (Ref* o : batch) o->release();
}

}  // namespace engine
