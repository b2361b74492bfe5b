#pragma once
// The action language: node animations described in XML files (read through the layout reader)
// or as "Action" elements inside layouts, turned into engine actions and run on a node and on
// its descendants picked by layout id.
//
// An action element is an object with "type" (the element name) and text values. Types:
// Sequence, Spawn (their "children"), FadeIn, FadeOut, FadeTo ("opacity"), Scale ("value", or
// "x" and "y"), MoveTo ("pos"), MoveBy ("offset", "offsetX" on screens taller than 1500), Place
// ("pos"), Delay, CallFunc ("func", a name of the callback map), RotateBy ("angle"), RemoveSelf,
// Show, Hide, TintTo ("color"), ResizeTo ("size"), BezierTo ("c1", "c2", "end"), each with
// "duration", Animate (a frame animation over the frames "src" filled with "start" … "end",
// "delay" per frame, "loops") and SpineAction ("track", "name", "loop"). Interval actions take an easing ("ease", "rate") and then a repetition
// ("repeat": -1 for ever, n >= 2 n times, at most kMaxRepeatCount). An element that cannot be
// built (an unknown type, a callback the map lacks, a value that is not a text, a group
// without "children") yields no action and its group goes on without it.
//
// Runnable descriptions: "Action" (its attributes set the node's initial state, its first child
// is the action) and "ActionSet" (its attributes set the node's state; each child is a track
// whose "nodeId" names the descendant it animates, whose other attributes set that target's
// state and whose first child is its action). A clipping node's actions run on its stencil.
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/actions/action.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/scene/node.h"

namespace zorva {

using json = nlohmann::json;

// Plays a skeletal animation on the SpineAnimation it runs on, once; on any other target it
// does nothing.
class SpineAction : public engine::ActionInstant {
 public:
  static SpineAction* create(int track, const std::string& name, bool loop);
  bool init(int track, const std::string& name, bool loop);

  SpineAction* clone() const override;
  SpineAction* reverse() const override;
  void update(float t) override;
  void execute();

  int getTrack() const { return track_; }
  const std::string& getName() const { return name_; }
  bool getLoop() const { return loop_; }

 private:
  int track_ = 0;
  std::string name_;
  bool loop_ = false;
};

// Named callbacks for "CallFunc"; actions copy what they use, so the map may go away after the
// call that builds them.
using ActionCallbacks = std::map<std::string, std::function<void()>>;

// The largest "repeat" count an element may ask for; a larger one is cut to it, with a log
// line. Counts near the int range from a file are mistakes, and nested they multiply.
inline constexpr int kMaxRepeatCount = 10000;

// One action element with its easing and repetition (autoreleased), or null.
engine::FiniteTimeAction* makeAction(const json& desc, const ActionCallbacks& callbacks);

// The Sequence or Spawn of the actions built from desc's "children"; null when desc has no
// "children" array.
template <class Group>
Group* makeActionGroup(const json& desc, const ActionCallbacks& callbacks);
extern template engine::Sequence* makeActionGroup<engine::Sequence>(const json&, const ActionCallbacks&);
extern template engine::Spawn* makeActionGroup<engine::Spawn>(const json&, const ActionCallbacks&);

// The action wrapped in the easing named by desc's "ease" (with "rate", default 0.3), or the
// action itself for no or an unknown name.
engine::ActionInterval* makeActionEase(const json& desc, engine::ActionInterval* action);

// The initial-state keys, in this order, each only when present: "size", "scale", "scaleX",
// "pos", "anchor", "move" (added to the position), "rotate", "opacity", "cascadeOpacity" (true:
// on for the whole subtree), "visible", "stopAll" (true: stops the node's actions).
void initNodeState(engine::Node* node, const json& desc);

// Runs an "Action" or "ActionSet" description on the node; anything else does nothing.
void runActionWithJson(engine::Node* node, const json& desc, const ActionCallbacks& callbacks);
// The description in the file name + ".xml" (with layout parameters in the second form).
void runActionWithXml(engine::Node* node, const std::string& name, const ActionCallbacks& callbacks);
void runActionWithXml(engine::Node* node, const std::string& name, const json& params,
                      const ActionCallbacks& callbacks);
void runActionWithXml(engine::Node* node, const std::string& name, const json& params);
// The action element that is the root of name + ".xml", built and not run; null when it is not one.
engine::FiniteTimeAction* createActionWithXml(const std::string& name, const ActionCallbacks& callbacks);
// Builds desc as one action element and runs it on the node (on its stencil for a clipping node).
void runAction(engine::Node* node, const json& desc, const ActionCallbacks& callbacks);

}  // namespace zorva
