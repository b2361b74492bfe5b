#pragma once
// What a skeleton file holds that matters headless: slots with their setup attachments, skins
// (which attachment names each slot may show), event definitions, and per animation its
// duration and its event keys. Bones, meshes and curves only move pixels and are not kept.
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/skel/atlas.h"

namespace engine::skel {

// An event as the skeleton defines it, with its default values.
struct EventData {
  std::string name;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};

// One firing of an event: its definition and the values of the key that fired it.
struct Event {
  const EventData* data = nullptr;
  float time = 0;  // in the animation
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};

struct EventKey {
  float time = 0;
  const EventData* data = nullptr;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};

struct AnimationData {
  std::string name;
  // The largest key time found anywhere in the animation's timelines; 0 without keys.
  float duration = 0;
  // Sorted by time; keys of equal time keep their file order.
  std::vector<EventKey> events;
};

struct SlotData {
  std::string name;
  std::string attachment;  // shown in the setup pose; "" for none
};

class SkeletonData : public Ref {
 public:
  static constexpr const char* kDefaultSkin = "default";

  // Autoreleased; nullptr with a log line when the file is missing or malformed.
  static SkeletonData* load(const std::string& jsonFile, Atlas* atlas, float scale);
  // The same from text already read; `jsonFile` names it in logs.
  static SkeletonData* parse(const std::string& text, Atlas* atlas, float scale,
                             const std::string& jsonFile);

  const std::string& getFile() const { return file_; }
  Atlas* getAtlas() const { return atlas_.get(); }
  float getScale() const { return scale_; }

  const AnimationData* findAnimation(const std::string& name) const;
  // In file order, as are the other lists.
  std::vector<std::string> animationNames() const;
  std::vector<std::string> skinNames() const;
  std::vector<std::string> slotNames() const;
  std::vector<std::string> eventNames() const;

  const std::vector<SlotData>& slots() const { return slots_; }
  const SlotData* findSlot(const std::string& name) const;
  const EventData* findEvent(const std::string& name) const;
  bool hasSkin(const std::string& name) const;
  // Whether the skin lists the attachment for the slot.
  bool skinHasAttachment(const std::string& skin, const std::string& slot,
                         const std::string& attachment) const;

 private:
  SkeletonData() = default;
  bool read(const std::string& text);

  struct Skin {
    std::string name;
    std::map<std::string, std::set<std::string>> attachments;  // slot -> attachment names
  };

  std::string file_;
  RefPtr<Atlas> atlas_;
  float scale_ = 1;
  std::vector<SlotData> slots_;
  std::vector<Skin> skins_;
  // Deques keep addresses stable: event keys point at their definitions.
  std::deque<EventData> events_;
  std::deque<AnimationData> animations_;
  std::map<std::string, size_t> slotIndex_, skinIndex_;
  std::map<std::string, const EventData*> eventIndex_;
  std::map<std::string, const AnimationData*> animationIndex_;
};

}  // namespace engine::skel
