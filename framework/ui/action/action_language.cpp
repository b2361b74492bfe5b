#include "framework/ui/action/action_language.h"

#include <exception>
#include <unordered_map>
#include <vector>

#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/frame_animate.h"
#include "engine/base/log.h"
#include "engine/render/clipping_node.h"
#include "framework/services/util/json_read.h"
#include "framework/services/util/nodes.h"
#include "framework/ui/layout/placement.h"
#include "framework/ui/layout/values.h"
#include "framework/ui/layout/xml_layout.h"
#include "framework/ui/widgets/spine_animation.h"

namespace zorva {

namespace {

// The value readers of the layout language, noting any key whose value is not a text: such an
// element is not built.
class Reader {
 public:
  explicit Reader(const json& element) : e_(element) {}

  bool has(const char* key) const { return hasKey(e_, key); }
  std::string text(const char* key) {
    const json* m = findMember(e_, key);
    if (m && !m->is_string()) wrongKind_ = key;
    return getString(e_, key);
  }
  float number(const char* key, float def) { return has(key) ? parseFloat(text(key)) : def; }
  int integer(const char* key, int def) { return has(key) ? parseInt(text(key)) : def; }
  engine::Vec2 vec(const char* key) {
    engine::Vec2 v;
    if (has(key)) parseVec2(text(key), &v);
    return v;
  }
  engine::Size size(const char* key) {
    engine::Size s;
    if (has(key)) parseSize(text(key), &s);
    return s;
  }
  engine::Color4B color(const char* key) {
    text(key);
    return getColor(e_, key);
  }
  // The first key read that held something other than a text, or null.
  const char* wrongKind() const { return wrongKind_; }

 private:
  const json& e_;
  const char* wrongKind_ = nullptr;
};

// The stencil of a clipping node is what its actions animate.
void runOn(engine::Node* node, engine::FiniteTimeAction* action) {
  if (!node || !action) return;
  auto* clip = dynamic_cast<engine::ClippingNode*>(node);
  if (clip && clip->getStencil())
    clip->getStencil()->runAction(action);
  else
    node->runAction(action);
}

const json* firstChild(const json& desc) {
  const json* children = findMember(desc, "children");
  if (!children || !children->is_array() || children->empty()) return nullptr;
  return &children->front();
}

engine::FiniteTimeAction* callFunc(Reader& r, const ActionCallbacks& callbacks) {
  const std::string name = r.text("func");
  const auto it = callbacks.find(name);
  if (it == callbacks.end()) {
    engine::log("[Action] no callback named \"%s\"; the call is left out", name.c_str());
    return nullptr;
  }
  return engine::CallFunc::create(it->second);
}

engine::FiniteTimeAction* build(const std::string& type, Reader& r, const json& desc,
                                const ActionCallbacks& callbacks) {
  const float d = r.number("duration", 0);
  if (type == "Sequence") return makeActionGroup<engine::Sequence>(desc, callbacks);
  if (type == "Spawn") return makeActionGroup<engine::Spawn>(desc, callbacks);
  if (type == "FadeIn") return engine::FadeIn::create(d);
  if (type == "FadeOut") return engine::FadeOut::create(d);
  if (type == "FadeTo") return engine::FadeTo::create(d, static_cast<uint8_t>(r.integer("opacity", 0)));
  if (type == "Scale") {
    if (r.has("value")) return engine::ScaleTo::create(d, r.number("value", 1));
    if (r.has("x") || r.has("y")) return engine::ScaleTo::create(d, r.number("x", 1), r.number("y", 1));
    return nullptr;
  }
  if (type == "MoveTo") return engine::MoveTo::create(d, r.vec("pos"));
  if (type == "MoveBy") {
    const bool tall = visibleSize().height > 1500 && r.has("offsetX");
    return engine::MoveBy::create(d, tall ? r.vec("offsetX") : r.vec("offset"));
  }
  if (type == "Place") return engine::Place::create(r.vec("pos"));
  if (type == "Delay") return engine::DelayTime::create(d);
  if (type == "CallFunc") return callFunc(r, callbacks);
  if (type == "RotateBy") return engine::RotateBy::create(d, r.number("angle", 0));
  if (type == "RemoveSelf") return engine::RemoveSelf::create(true);
  if (type == "Show") return engine::Show::create();
  if (type == "Hide") return engine::Hide::create();
  if (type == "TintTo") return engine::TintTo::create(d, engine::Color3B(r.color("color")));
  if (type == "ResizeTo") return engine::ResizeTo::create(d, r.size("size"));
  if (type == "BezierTo") {
    const engine::BezierConfig config{r.vec("c1"), r.vec("c2"), r.vec("end")};
    return engine::BezierTo::create(d, config);
  }
  if (type == "Animate") {
    engine::FrameAnimation* animation = createAnimation(r.text("src"), r.integer("start", 0), r.integer("end", 0),
                                                        r.number("delay", 0));
    if (!animation) return nullptr;
    const int loops = r.integer("loops", 0);
    if (loops != 0) animation->setLoops(static_cast<unsigned>(loops));
    return engine::FrameAnimate::create(animation);
  }
  if (type == "SpineAction")
    return SpineAction::create(r.integer("track", 0), r.text("name"), getBool(desc, "loop", false));
  if (!type.empty() && type != "Text") engine::log("[Action] unknown action \"%s\"", type.c_str());
  return nullptr;
}

}  // namespace

SpineAction* SpineAction::create(int track, const std::string& name, bool loop) {
  auto* action = new SpineAction();
  action->init(track, name, loop);
  action->autorelease();
  return action;
}

bool SpineAction::init(int track, const std::string& name, bool loop) {
  track_ = track;
  name_ = name;
  loop_ = loop;
  return true;
}

SpineAction* SpineAction::clone() const { return create(track_, name_, loop_); }

SpineAction* SpineAction::reverse() const { return clone(); }

void SpineAction::update(float t) {
  ActionInstant::update(t);
  execute();
}

void SpineAction::execute() {
  if (auto* spine = dynamic_cast<SpineAnimation*>(getTarget())) spine->setAnimation(track_, name_, loop_);
}

engine::FiniteTimeAction* makeAction(const json& desc, const ActionCallbacks& callbacks) {
  if (!desc.is_object()) return nullptr;
  const std::string type = getString(desc, "type");
  try {
    Reader r(desc);
    engine::FiniteTimeAction* action = build(type, r, desc, callbacks);
    const int repeat = r.integer("repeat", 0);
    if (r.wrongKind()) {
      engine::log("[Action] \"%s\" of \"%s\" is not a text; the action is left out", r.wrongKind(), type.c_str());
      return nullptr;
    }
    auto* interval = dynamic_cast<engine::ActionInterval*>(action);
    if (!interval) return action;
    interval = makeActionEase(desc, interval);
    if (repeat == -1) return engine::RepeatForever::create(interval);
    if (repeat > kMaxRepeatCount) {
      engine::log("[Action] repeat %d of \"%s\" is more than %d; it runs %d times", repeat, type.c_str(),
                  kMaxRepeatCount, kMaxRepeatCount);
      return engine::Repeat::create(interval, static_cast<unsigned>(kMaxRepeatCount));
    }
    if (repeat >= 2) return engine::Repeat::create(interval, static_cast<unsigned>(repeat));
    return interval;
  } catch (const std::exception& e) {
    engine::log("[Action] \"%s\" could not be built: %s", type.c_str(), e.what());
  } catch (...) {
    engine::log("[Action] \"%s\" could not be built", type.c_str());
  }
  return nullptr;
}

template <class Group>
Group* makeActionGroup(const json& desc, const ActionCallbacks& callbacks) {
  const json* children = findMember(desc, "children");
  if (!children || !children->is_array()) return nullptr;
  std::vector<engine::RefPtr<engine::FiniteTimeAction>> keep;
  std::vector<engine::FiniteTimeAction*> actions;
  for (const json& child : *children) {
    if (engine::FiniteTimeAction* action = makeAction(child, callbacks)) {
      keep.emplace_back(action);
      actions.push_back(action);
    }
  }
  return Group::create(actions);
}

template engine::Sequence* makeActionGroup<engine::Sequence>(const json&, const ActionCallbacks&);
template engine::Spawn* makeActionGroup<engine::Spawn>(const json&, const ActionCallbacks&);

namespace {

using EaseMaker = engine::ActionInterval* (*)(engine::ActionInterval* action, float rate);

template <class Ease>
engine::ActionInterval* plainEase(engine::ActionInterval* action, float) {
  return Ease::create(action);
}

template <class Ease>
engine::ActionInterval* rateEase(engine::ActionInterval* action, float rate) {
  return Ease::create(action, rate);
}

// The polynomial eases need a positive power: any other would send the target to infinity.
template <class Ease>
engine::ActionInterval* powerEase(engine::ActionInterval* action, float rate) {
  if (!(rate > 0)) {
    engine::log("[Action] ease power %.3f is not above 0; the action runs uneased", static_cast<double>(rate));
    return action;
  }
  return Ease::create(action, rate);
}

const std::unordered_map<std::string, EaseMaker>& eases() {
  static const std::unordered_map<std::string, EaseMaker> kEases = {
      {"easeIn", powerEase<engine::EaseIn>},
      {"easeOut", powerEase<engine::EaseOut>},
      {"easeInOut", powerEase<engine::EaseInOut>},
      {"easeInSine", plainEase<engine::EaseSineIn>},
      {"easeOutSine", plainEase<engine::EaseSineOut>},
      {"easeInOutSine", plainEase<engine::EaseSineInOut>},
      {"easeInQuad", plainEase<engine::EaseQuadIn>},
      {"easeOutQuad", plainEase<engine::EaseQuadOut>},
      {"easeInOutQuad", plainEase<engine::EaseQuadInOut>},
      {"easeInCubic", plainEase<engine::EaseCubicIn>},
      {"easeOutCubic", plainEase<engine::EaseCubicOut>},
      {"easeInOutCubic", plainEase<engine::EaseCubicInOut>},
      {"easeInQuart", plainEase<engine::EaseQuartIn>},
      {"easeOutQuart", plainEase<engine::EaseQuartOut>},
      {"easeInOutQuart", plainEase<engine::EaseQuartInOut>},
      {"easeInQuint", plainEase<engine::EaseQuintIn>},
      {"easeOutQuint", plainEase<engine::EaseQuintOut>},
      {"easeInOutQuint", plainEase<engine::EaseQuintInOut>},
      {"easeInExpo", plainEase<engine::EaseExpoIn>},
      {"easeOutExpo", plainEase<engine::EaseExpoOut>},
      {"easeInOutExpo", plainEase<engine::EaseExpoInOut>},
      {"easeInCirc", plainEase<engine::EaseCircIn>},
      {"easeOutCirc", plainEase<engine::EaseCircOut>},
      {"easeInOutCirc", plainEase<engine::EaseCircInOut>},
      {"easeInBack", plainEase<engine::EaseBackIn>},
      {"easeOutBack", plainEase<engine::EaseBackOut>},
      {"easeInOutBack", plainEase<engine::EaseBackInOut>},
      {"easeInElastic", rateEase<engine::EaseElasticIn>},
      {"easeOutElastic", rateEase<engine::EaseElasticOut>},
      {"easeInOutElastic", rateEase<engine::EaseElasticInOut>},
      {"easeInBounce", plainEase<engine::EaseBounceIn>},
      {"easeOutBounce", plainEase<engine::EaseBounceOut>},
      {"easeInOutBounce", plainEase<engine::EaseBounceInOut>},
  };
  return kEases;
}

}  // namespace

engine::ActionInterval* makeActionEase(const json& desc, engine::ActionInterval* action) {
  if (!action) return nullptr;
  const auto it = eases().find(getString(desc, "ease"));
  if (it == eases().end()) return action;
  engine::ActionInterval* eased = it->second(action, getFloat(desc, "rate", 0.3f));
  return eased ? eased : action;
}

void initNodeState(engine::Node* node, const json& desc) {
  if (!node) return;
  if (hasKey(desc, "size")) node->setContentSize(getSize(desc, "size"));
  if (hasKey(desc, "scale")) node->setScale(getFloat(desc, "scale", 1));
  if (hasKey(desc, "scaleX")) node->setScaleX(getFloat(desc, "scaleX", 1));
  if (hasKey(desc, "pos")) node->setPosition(getVec2(desc, "pos"));
  if (hasKey(desc, "anchor")) node->setAnchorPoint(getVec2(desc, "anchor"));
  if (hasKey(desc, "move")) node->setPosition(node->getPosition() + getVec2(desc, "move"));
  if (hasKey(desc, "rotate")) node->setRotation(getFloat(desc, "rotate", 0));
  if (hasKey(desc, "opacity"))
    node->setOpacity(static_cast<uint8_t>(truncToInt(getFloat(desc, "opacity", 255))));
  if (hasKey(desc, "cascadeOpacity") && getBool(desc, "cascadeOpacity", false))
    enableCascadeOpacityRecursively(node);
  if (hasKey(desc, "visible")) node->setVisible(getBool(desc, "visible", false));
  if (hasKey(desc, "stopAll") && getBool(desc, "stopAll", false)) node->stopAllActions();
}

void runActionWithJson(engine::Node* node, const json& desc, const ActionCallbacks& callbacks) {
  if (!node || !desc.is_object()) return;
  try {
    const std::string type = getString(desc, "type");
    if (type == "ActionSet") {
      initNodeState(node, desc);
      const json* tracks = findMember(desc, "children");
      if (!tracks || !tracks->is_array()) return;
      for (const json& track : *tracks) {
        engine::Node* target = node;
        if (hasKey(track, "nodeId")) target = findChildById<engine::Node>(node, getString(track, "nodeId"));
        if (!target) continue;
        initNodeState(target, track);
        const json* action = firstChild(track);
        if (!action) return;
        runOn(target, makeAction(*action, callbacks));
      }
    } else if (type == "Action") {
      initNodeState(node, desc);
      if (const json* action = firstChild(desc)) runOn(node, makeAction(*action, callbacks));
    }
  } catch (const std::exception& e) {
    engine::log("[Action] running the description stopped: %s", e.what());
  } catch (...) {
    engine::log("[Action] running the description stopped");
  }
}

void runActionWithXml(engine::Node* node, const std::string& name, const ActionCallbacks& callbacks) {
  runActionWithXml(node, name, json(), callbacks);
}

void runActionWithXml(engine::Node* node, const std::string& name, const json& params,
                      const ActionCallbacks& callbacks) {
  if (!node) return;
  runActionWithJson(node, xmlToJson(name + ".xml", params), callbacks);
}

void runActionWithXml(engine::Node* node, const std::string& name, const json& params) {
  runActionWithXml(node, name, params, ActionCallbacks{});
}

engine::FiniteTimeAction* createActionWithXml(const std::string& name, const ActionCallbacks& callbacks) {
  return makeAction(xmlToJson(name + ".xml", json()), callbacks);
}

void runAction(engine::Node* node, const json& desc, const ActionCallbacks& callbacks) {
  if (!node) return;
  runOn(node, makeAction(desc, callbacks));
}

}  // namespace zorva
