#include "framework/ui/widgets/spine_animation.h"

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/director.h"

namespace zorva {

namespace {

// A non-negative draw from the shared seedable source.
int randomDraw() { return static_cast<int>(engine::random::engine()() >> 1); }

const char* const kRandomPlayKey = "random_play";

}  // namespace

void KaldorSpine::forceReleaseTexture(engine::skel::SkeletonAnimation* skeleton) {
  engine::skel::Atlas* atlas = skeleton ? skeleton->getAtlas() : nullptr;
  if (!atlas) return;
  const std::vector<engine::skel::AtlasPage> pages = atlas->pages();
  engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
  for (size_t i = 0; i < pages.size(); ++i) {
    if (engine::Texture2D* texture = atlas->pageTexture(i)) cache->removeTexture(texture);
  }
}

void KaldorSpine::randomAnimation(engine::skel::SkeletonAnimation* skeleton, int track,
                                  const std::vector<std::string>& names, int minInterval, int maxInterval) {
  if (!skeleton || names.empty()) return;
  const size_t n = names.size();
  skeleton->setAnimation(track, names[static_cast<size_t>(randomDraw()) % n], false);
  // The skeleton owns the listener and the timer, so both may hold it by a plain pointer.
  skeleton->setCompletionListener([skeleton, track, names, minInterval, maxInterval](engine::skel::TrackEntry* entry) {
    if (!entry || entry->getTrackIndex() != track) return;
    const int delay = minInterval == maxInterval ? minInterval : minInterval + randomDraw() % (maxInterval - minInterval);
    skeleton->scheduleOnce(
        [skeleton, track, names](float) {
          skeleton->setAnimation(track, names[static_cast<size_t>(randomDraw()) % names.size()], false);
        },
        static_cast<float>(delay), kRandomPlayKey);
  });
}

void KaldorSpine::setAttachment(engine::skel::SkeletonAnimation* skeleton, const std::string& slot,
                                const std::string& attachment) {
  if (skeleton) skeleton->setAttachment(slot, attachment);
}

SpineAnimation::~SpineAnimation() = default;

std::string SpineAnimation::atlasFor(const std::string& jsonFile) {
  const size_t dot = jsonFile.rfind('.');
  return (dot == std::string::npos ? jsonFile : jsonFile.substr(0, dot)) + ".atlas";
}

bool SpineAnimation::init(const std::string& jsonFile, const std::string& atlasFile) {
  if (!Node::init()) return false;
  const std::string atlas = atlasFile.empty() ? atlasFor(jsonFile) : atlasFile;
  skeleton_ = engine::skel::SkeletonAnimation::create(jsonFile, atlas, 1.0f);
  if (!skeleton_) {
    engine::log("SpineAnimation: cannot load %s with %s", jsonFile.c_str(), atlas.c_str());
    return false;
  }
  addChild(skeleton_);
  return true;
}

engine::skel::TrackEntry* SpineAnimation::setAnimation(int track, const std::string& name, bool loop) {
  return skeleton_ ? skeleton_->setAnimation(track, name, loop) : nullptr;
}

void SpineAnimation::setSkin(const std::string& name) {
  if (skeleton_) skeleton_->setSkin(name);
}

void SpineAnimation::setColor(const engine::Color3B& color) {
  if (skeleton_) skeleton_->setColor(color);
  Node::setColor(color);
}

void SpineAnimation::setAttachment(const std::string& slot, const std::string& attachment) {
  KaldorSpine::setAttachment(skeleton_, slot, attachment);
}

void SpineAnimation::setOnCompleteCallback(CompleteCallback callback) {
  if (!skeleton_) return;
  skeleton_->setCompletionListener([callback = std::move(callback)](engine::skel::TrackEntry* entry) {
    if (callback && entry) callback(entry->getAnimationName());
  });
}

void SpineAnimation::randomAnimation(int track, const std::vector<std::string>& names, int minInterval,
                                     int maxInterval) {
  KaldorSpine::randomAnimation(skeleton_, track, names, minInterval, maxInterval);
}

void SpineAnimation::forceReleaseTexture() { KaldorSpine::forceReleaseTexture(skeleton_); }

}  // namespace zorva
