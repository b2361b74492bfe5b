#include "engine/skel/skeleton_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"

namespace engine::skel {

namespace {

using json = nlohmann::ordered_json;

// Reading stops at the first fault; the fault says what and where.
struct Fault {
  std::string what;
};

bool readFloat(const json& v, float& out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

bool readInt(const json& v, int& out) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      const auto u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
      out = static_cast<int>(u);
      return true;
    }
    const auto i = v.get<int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(i);
    return true;
  }
  if (v.is_number_float()) {
    const double d = std::trunc(v.get<double>());
    if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(d);
    return true;
  }
  return false;
}

// The largest "time" of any key in the animation. Keys are the objects inside a timeline's
// array; names of bones, slots and the like are object members, so a bone named "time" is not
// mistaken for one. Walks with its own stack: nesting depth is the file's to choose.
void largestKeyTime(const json& animation, float& out) {
  struct Item {
    const json* value;
    bool inArray;
  };
  std::vector<Item> stack{{&animation, false}};
  while (!stack.empty()) {
    Item item = stack.back();
    stack.pop_back();
    if (item.value->is_object()) {
      for (auto it = item.value->begin(); it != item.value->end(); ++it) {
        if (item.inArray && it.key() == "time") {
          float t = 0;
          if (!readFloat(*it, t) || t < 0) throw Fault{"a key time that is not a number of 0 or more"};
          out = std::max(out, t);
        } else if (it->is_structured()) {
          stack.push_back({&*it, false});
        }
      }
    } else if (item.value->is_array()) {
      for (const auto& e : *item.value)
        if (e.is_structured()) stack.push_back({&e, true});
    }
  }
}

const std::string& textOf(const json& v, const char* what) {
  if (!v.is_string()) throw Fault{std::string(what) + " is not text"};
  return v.get_ref<const std::string&>();
}

}  // namespace

SkeletonData* SkeletonData::load(const std::string& jsonFile, Atlas* atlas, float scale) {
  Data data = FileSystem::getInstance()->readData(jsonFile);
  if (data.isNull()) {
    log("[SkeletonData] cannot read \"%s\"", jsonFile.c_str());
    return nullptr;
  }
  return parse(data.text(), atlas, scale, jsonFile);
}

SkeletonData* SkeletonData::parse(const std::string& text, Atlas* atlas, float scale,
                                  const std::string& jsonFile) {
  auto* data = new SkeletonData();
  data->file_ = jsonFile;
  data->atlas_ = atlas;
  data->scale_ = scale;
  if (!data->read(text)) {
    delete data;
    return nullptr;
  }
  data->autorelease();
  return data;
}

bool SkeletonData::read(const std::string& text) {
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    log("[SkeletonData] \"%s\" is not a JSON object", file_.c_str());
    return false;
  }
  try {
    if (auto it = root.find("slots"); it != root.end() && !it->is_null()) {
      if (!it->is_array()) throw Fault{"\"slots\" is not a list"};
      for (const auto& s : *it) {
        if (!s.is_object()) throw Fault{"a slot is not an object"};
        auto name = s.find("name");
        if (name == s.end()) throw Fault{"a slot without a name"};
        SlotData slot;
        slot.name = textOf(*name, "a slot name");
        if (findSlot(slot.name)) throw Fault{"slot \"" + slot.name + "\" twice"};
        if (auto a = s.find("attachment"); a != s.end() && !a->is_null())
          slot.attachment = textOf(*a, "a slot's attachment");
        slotIndex_[slot.name] = slots_.size();
        slots_.push_back(std::move(slot));
      }
    }

    auto addSkin = [this](const std::string& name, const json& bySlot) {
      if (hasSkin(name)) throw Fault{"skin \"" + name + "\" twice"};
      if (!bySlot.is_null() && !bySlot.is_object()) throw Fault{"skin \"" + name + "\" is not an object"};
      Skin skin;
      skin.name = name;
      if (bySlot.is_object()) {
        for (auto s = bySlot.begin(); s != bySlot.end(); ++s) {
          if (!findSlot(s.key())) throw Fault{"skin \"" + name + "\" names the unknown slot \"" + s.key() + "\""};
          if (!s->is_object()) throw Fault{"skin \"" + name + "\" slot \"" + s.key() + "\" is not an object"};
          auto& names = skin.attachments[s.key()];
          for (auto a = s->begin(); a != s->end(); ++a) names.insert(a.key());
        }
      }
      skinIndex_[name] = skins_.size();
      skins_.push_back(std::move(skin));
    };
    if (auto it = root.find("skins"); it != root.end() && !it->is_null()) {
      if (it->is_array()) {
        for (const auto& s : *it) {
          if (!s.is_object()) throw Fault{"a skin is not an object"};
          auto name = s.find("name");
          if (name == s.end()) throw Fault{"a skin without a name"};
          auto att = s.find("attachments");
          addSkin(textOf(*name, "a skin name"), att == s.end() ? json() : *att);
        }
      } else if (it->is_object()) {
        for (auto s = it->begin(); s != it->end(); ++s) addSkin(s.key(), *s);
      } else {
        throw Fault{"\"skins\" is neither a list nor an object"};
      }
    }

    if (auto it = root.find("events"); it != root.end() && !it->is_null()) {
      if (!it->is_object()) throw Fault{"\"events\" is not an object"};
      for (auto e = it->begin(); e != it->end(); ++e) {
        if (!e->is_object()) throw Fault{"event \"" + e.key() + "\" is not an object"};
        EventData d;
        d.name = e.key();
        if (auto v = e->find("int"); v != e->end() && !readInt(*v, d.intValue))
          throw Fault{"event \"" + d.name + "\" has a bad \"int\""};
        if (auto v = e->find("float"); v != e->end() && !readFloat(*v, d.floatValue))
          throw Fault{"event \"" + d.name + "\" has a bad \"float\""};
        if (auto v = e->find("string"); v != e->end()) d.stringValue = textOf(*v, "an event's string");
        events_.push_back(std::move(d));
        eventIndex_[events_.back().name] = &events_.back();
      }
    }

    if (auto it = root.find("animations"); it != root.end() && !it->is_null()) {
      if (!it->is_object()) throw Fault{"\"animations\" is not an object"};
      for (auto a = it->begin(); a != it->end(); ++a) {
        if (!a->is_object()) throw Fault{"animation \"" + a.key() + "\" is not an object"};
        AnimationData anim;
        anim.name = a.key();
        largestKeyTime(*a, anim.duration);
        if (auto keys = a->find("events"); keys != a->end() && !keys->is_null()) {
          if (!keys->is_array()) throw Fault{"animation \"" + anim.name + "\" has events that are not a list"};
          for (const auto& k : *keys) {
            if (!k.is_object()) throw Fault{"an event key is not an object"};
            auto name = k.find("name");
            if (name == k.end()) throw Fault{"an event key without a name"};
            const EventData* def = findEvent(textOf(*name, "an event key's name"));
            if (!def) throw Fault{"animation \"" + anim.name + "\" fires the undefined event \"" +
                                  name->get_ref<const std::string&>() + "\""};
            EventKey key;
            key.data = def;
            key.intValue = def->intValue;
            key.floatValue = def->floatValue;
            key.stringValue = def->stringValue;
            if (auto v = k.find("time"); v != k.end()) readFloat(*v, key.time);  // checked above
            if (auto v = k.find("int"); v != k.end() && !readInt(*v, key.intValue))
              throw Fault{"an event key has a bad \"int\""};
            if (auto v = k.find("float"); v != k.end() && !readFloat(*v, key.floatValue))
              throw Fault{"an event key has a bad \"float\""};
            if (auto v = k.find("string"); v != k.end()) key.stringValue = textOf(*v, "an event key's string");
            anim.events.push_back(std::move(key));
          }
          std::stable_sort(anim.events.begin(), anim.events.end(),
                           [](const EventKey& x, const EventKey& y) { return x.time < y.time; });
        }
        animations_.push_back(std::move(anim));
        animationIndex_[animations_.back().name] = &animations_.back();
      }
    }
  } catch (const Fault& f) {
    log("[SkeletonData] \"%s\": %s", file_.c_str(), f.what.c_str());
    return false;
  } catch (const json::exception& e) {
    log("[SkeletonData] \"%s\": %s", file_.c_str(), e.what());
    return false;
  }
  return true;
}

const AnimationData* SkeletonData::findAnimation(const std::string& name) const {
  auto it = animationIndex_.find(name);
  return it == animationIndex_.end() ? nullptr : it->second;
}

std::vector<std::string> SkeletonData::animationNames() const {
  std::vector<std::string> out;
  for (const auto& a : animations_) out.push_back(a.name);
  return out;
}

std::vector<std::string> SkeletonData::skinNames() const {
  std::vector<std::string> out;
  for (const auto& s : skins_) out.push_back(s.name);
  return out;
}

std::vector<std::string> SkeletonData::slotNames() const {
  std::vector<std::string> out;
  for (const auto& s : slots_) out.push_back(s.name);
  return out;
}

std::vector<std::string> SkeletonData::eventNames() const {
  std::vector<std::string> out;
  for (const auto& e : events_) out.push_back(e.name);
  return out;
}

const SlotData* SkeletonData::findSlot(const std::string& name) const {
  auto it = slotIndex_.find(name);
  return it == slotIndex_.end() ? nullptr : &slots_[it->second];
}

const EventData* SkeletonData::findEvent(const std::string& name) const {
  auto it = eventIndex_.find(name);
  return it == eventIndex_.end() ? nullptr : it->second;
}

bool SkeletonData::hasSkin(const std::string& name) const { return skinIndex_.count(name) > 0; }

bool SkeletonData::skinHasAttachment(const std::string& skin, const std::string& slot,
                                     const std::string& attachment) const {
  auto s = skinIndex_.find(skin);
  if (s == skinIndex_.end()) return false;
  const auto& bySlot = skins_[s->second].attachments;
  auto it = bySlot.find(slot);
  return it != bySlot.end() && it->second.count(attachment) > 0;
}

}  // namespace engine::skel
