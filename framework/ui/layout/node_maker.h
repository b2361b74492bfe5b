#pragma once
// The node maker: one layout tree (xml_layout.h) into a tree of engine nodes.
//
// Building one element, in this order: the application's type (makeCustomNode), else a
// framework type (makeCommonNode), else nothing; added to the parent; opacity cascading
// ("cascadeOpacity", default true); "size" (a negative side is the visible side); the children
// in order ("Action" entries run on the node, "Animation" entries are left to their element,
// every other entry is built as a child); the "Row" and "Column" layouts; the common keys and
// the alignment. So a node is in its parent and sized before its children align against it,
// and a parent's layout, scale and alignment come after its children are complete.
//
// Each element builds under its own guard: a failure before its node exists yields no node; a
// failure afterwards leaves the node as far as it was built. Siblings and the parent are never
// undone by a child's failure.
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/scene/node.h"
#include "framework/ui/layout/values.h"

namespace engine {
class ClippingNode;
}

namespace zorva {

class FlatButton;

using json = nlohmann::json;

class NodeMaker {
 public:
  // The element's node, added to `parent` when that is not null; null when the element builds
  // nothing (nothing is added then). The node is autoreleased.
  virtual engine::Node* makeNode(engine::Node* parent, const json& element);
  // A node of one of the application's own element types, or null when the type is not one.
  virtual engine::Node* makeCustomNode(const json& element) = 0;
  // The alignment named by the text of `key`; kAlignNone when absent or not a name.
  virtual kAlignType getAlignType(const json& element, const std::string& key);
  // "position", or "align" with its offset, safe-area insets and right-to-left mirroring.
  virtual void alignNode(engine::Node* node, const json& element);
  // The keys every element may carry, in a fixed order, ending with alignNode.
  virtual void setCommonProps(engine::Node* node, const json& element);
  // The button keys of a "Button" element, read in their fixed order.
  virtual void setFlatButtonProps(FlatButton* button, const json& element);

  // A node of a framework element type (not added anywhere), or null when the type is not one or
  // building it failed. `parent` is not used.
  engine::Node* makeCommonNode(engine::Node* parent, const json& element);
  // The "Clip" element. `parent` is not used.
  engine::ClippingNode* createClip(engine::Node* parent, const json& element);

 protected:
  NodeMaker() = default;
  NodeMaker(const NodeMaker&) = default;
  NodeMaker& operator=(const NodeMaker&) = default;
  // Makers are plain values on the stack of the call that builds a layout.
  ~NodeMaker() = default;
};

// Which entry of an element's "children" built each of its child nodes.
using ChildEntries = std::unordered_map<const engine::Node*, const json*>;

// The stacking layouts of "Row" (left to right) and "Column" (top to bottom) over the node's
// children in child order. A child's "offset" comes from the entry that built it; a child that
// no entry built has none.
void layoutRow(engine::Node* node, const json& element, const ChildEntries& entries);
void layoutColumn(engine::Node* node, const json& element, const ChildEntries& entries);

// The text of "font", else the default bold font when "bold" is true, else the default font.
std::string getFontName(const json& element);

}  // namespace zorva
