// Loads arbitrary bytes as a skeleton's atlas and JSON, then plays its animations for a while.
// The input is the atlas text, a NUL byte, then the JSON; without a NUL the whole input is the
// JSON and a small fixed atlas serves.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/data.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/platform/file_system.h"
#include "engine/skel/skeleton_animation.h"

using namespace engine;
using namespace engine::skel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (logcap::setEcho(false), true);
  (void)quiet;
  logcap::clear();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string atlas = nul == std::string::npos ? "page.png\nsize: 8,8\nregion\n  xy: 0, 0\n" : input.substr(0, nul);
  const std::string json = nul == std::string::npos ? input : input.substr(nul + 1);
  FileSystem* files = FileSystem::getInstance();
  files->addVirtualFile("fuzz.atlas", Data::fromString(atlas));
  files->addVirtualFile("fuzz.json", Data::fromString(json));

  if (SkeletonAnimation* s = SkeletonAnimation::create("fuzz.json", "fuzz.atlas")) {
    SkeletonData* d = s->getSkeletonData();
    s->setEventListener([](TrackEntry* e, Event* ev) {
      if (!e || !ev || !ev->data) __builtin_trap();
    });
    s->setCompletionListener([](TrackEntry* e) {
      if (!e || !e->isComplete()) __builtin_trap();
    });
    const auto names = d->animationNames();
    for (size_t i = 0; i < std::min<size_t>(names.size(), 6); ++i) {
      const int track = static_cast<int>(i % 3);
      if (!s->setAnimation(track, names[i], i % 2 == 0)) __builtin_trap();
      s->addAnimation(track, names[names.size() - 1 - i], false, 0.05f * static_cast<float>(i));
    }
    for (const auto& skin : d->skinNames()) s->setSkin(skin);
    for (const auto& slot : d->slots()) {
      s->setAttachment(slot.name, "");
      s->setAttachment(slot.name, slot.attachment);
    }
    for (int frame = 0; frame < 40; ++frame) s->update(frame % 3 ? 1.f / 60 : 0.7f);
    s->clearTracks();
  }
  AutoreleasePool::current().drain();
  return 0;
}
