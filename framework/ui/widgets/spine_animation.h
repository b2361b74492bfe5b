#pragma once
// The one node through which the game shows its skeletal animations. It owns a skeleton node of
// the runtime as its only child (at its origin, so this node's position, scale, rotation and
// visibility move it) and offers the few operations the game needs by animation and slot name.
// Code that wants the runtime's event stream installs its listeners on getSkeleton() directly.
//
// The skeleton has one completion listener: randomAnimation, setOnCompleteCallback and a caller
// installing its own each replace the previous one, the last call wins.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/node.h"
#include "engine/skel/skeleton_animation.h"

namespace zorva {

// Operations that need the runtime node's atlas and skeleton, applied to any skeleton node.
// Never constructed.
struct KaldorSpine {
  KaldorSpine() = delete;
  // Removes the texture of every atlas page from the engine's texture cache. The atlas keeps its
  // own hold; the next load of the same files reads them again.
  static void forceReleaseTexture(engine::skel::SkeletonAnimation* skeleton);
  // Plays names[r % n] on the track, then again after a random pause of whole seconds each time an
  // entry on that track completes (see SpineAnimation::randomAnimation). An empty list does
  // nothing.
  static void randomAnimation(engine::skel::SkeletonAnimation* skeleton, int track,
                              const std::vector<std::string>& names, int minInterval, int maxInterval);
  static void setAttachment(engine::skel::SkeletonAnimation* skeleton, const std::string& slot,
                            const std::string& attachment);
};

class SpineAnimation : public engine::Node {
 public:
  using CompleteCallback = std::function<void(const std::string& animationName)>;

  ~SpineAnimation() override;
  // Loads the skeleton from the JSON file and the atlas (jsonFile with ".atlas" in place of its
  // last extension when atlasFile is empty) and adds it as a child. A skeleton that cannot be
  // loaded fails init with a log line, so the factory gives no node.
  bool init(const std::string& jsonFile, const std::string& atlasFile);
  std::string typeName() const override { return "SpineAnimation"; }

  engine::skel::SkeletonAnimation* getSkeleton() const { return skeleton_; }

  // Plays the animation on the track at once, replacing what the track played.
  engine::skel::TrackEntry* setAnimation(int track, const std::string& name, bool loop);
  void setSkin(const std::string& name);
  // Tints the skeleton, then this node.
  void setColor(const engine::Color3B& color) override;
  void setAttachment(const std::string& slot, const std::string& attachment);
  // Every completion of an entry on any track reports that entry's animation name. An empty
  // callback installs a listener that does nothing.
  void setOnCompleteCallback(CompleteCallback callback);
  // The random idle player on the track: plays one of the names at once (not looping) and, after
  // each completion on that track, another one after minInterval seconds, or
  // minInterval + r % (maxInterval − minInterval) when the two differ. It runs until its listener
  // is replaced or the node goes. An empty name list does nothing.
  void randomAnimation(int track, const std::vector<std::string>& names, int minInterval, int maxInterval);
  void forceReleaseTexture();

  // The atlas a JSON file implies: the path cut before its last "." (the whole path without
  // one), followed by ".atlas".
  static std::string atlasFor(const std::string& jsonFile);

 private:
  engine::skel::SkeletonAnimation* skeleton_ = nullptr;  // a child, held by the node tree
};

}  // namespace zorva
