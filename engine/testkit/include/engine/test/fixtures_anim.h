#pragma once
// Test fixtures for animated assets, built in memory: skeleton JSON with its atlas text, particle
// descriptions and zip archives, and the overlay that serves any of them as a file.
#include <string>
#include <utility>
#include <vector>

#include "engine/base/data.h"
#include "engine/test/fixtures.h"  // virtualFile

namespace engine::test::fixtures {

// Constructors rather than aggregates, so short brace forms leave the rest at their defaults:
// {0.5f, "boom"}, {"bomb", 1.2f, {{0.5f, "boom"}}}, {"item1", "coin"}.
struct EventKeySpec {
  EventKeySpec(float time, std::string name, int intValue = 0, float floatValue = 0, std::string stringValue = {})
      : time(time), name(std::move(name)), intValue(intValue), floatValue(floatValue),
        stringValue(std::move(stringValue)) {}
  float time;
  std::string name;
  int intValue;
  float floatValue;
  std::string stringValue;
};

struct AnimationSpec {
  AnimationSpec(std::string name, float duration, std::vector<EventKeySpec> events = {})
      : name(std::move(name)), duration(duration), events(std::move(events)) {}
  std::string name;
  float duration;  // written as a timeline whose last key sits at this time
  std::vector<EventKeySpec> events;
};

struct SlotSpec {
  SlotSpec(std::string name, std::string attachment = {}) : name(std::move(name)), attachment(std::move(attachment)) {}
  std::string name;
  std::string attachment;  // the setup attachment; "" for none
};

struct SkinSpec {
  using Attachments = std::vector<std::pair<std::string, std::vector<std::string>>>;
  SkinSpec(std::string name, Attachments attachments = {})
      : name(std::move(name)), attachments(std::move(attachments)) {}
  std::string name;
  Attachments attachments;  // slot -> the attachment names the skin offers for it
};

// The two layouts the skeleton format has used for its skins.
enum class SkinLayout { Array, Object };

struct SkeletonFiles {
  std::string json;
  std::string atlas;
};

// A skeleton with one root bone, the given slots, skins and animations, and every event the
// animations fire defined with the values of its first key. Without skins, a "default" skin
// offers each slot's setup attachment. The atlas has one page, `pageImage`, with a region for
// every attachment name.
// skeleton({{"bomb", 1.2f, {{0.5f, "boom"}}}}, {{"item1", "coin"}}, {{"default", {{"item1", {"coin", "gem"}}}}})
SkeletonFiles skeleton(const std::vector<AnimationSpec>& animations, const std::vector<SlotSpec>& slots = {},
                       const std::vector<SkinSpec>& skins = {}, SkinLayout layout = SkinLayout::Array,
                       const std::string& pageImage = "skeleton.png");

// Serves base + ".json" and base + ".atlas".
void virtualSkeleton(const std::string& basePath, const SkeletonFiles& files);

// A particle description property list.
std::string particle(float duration, float life, float lifeVar, int maxParticles = 50,
                     const std::string& textureFile = "particle.png");

// A zip archive of the entries, in order, deflated.
Data zip(const std::vector<std::pair<std::string, Data>>& entries);

}  // namespace engine::test::fixtures
