#pragma once
// A stable text form of a scene tree, one line per node, indented two spaces per depth, children
// in insertion order:
//   Type "name" tag=3 z=0 pos=(375,1000) size=(300x120) anchor=(0.5,0.5) scale=0.75 rot=0
//   op=255/255 vis running actions=0 timers=1 <fields the node describes>
// The name and tag appear when set; "ignoreAnchor", "color=own/displayed" (#rrggbb) and "gz"
// appear when they differ from the defaults; op is own/displayed; scale is one number when
// both axes agree, else (x,y). Numbers print with at most two decimals.
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class Node;

struct DumpOptions {
  int maxDepth = -1;             // -1: the whole tree; 0: the root alone
  bool includeInvisible = true;  // false leaves out invisible nodes with their subtrees
  std::set<std::string> omit;    // field keys to leave out ("pos", "timers", a described key, ...)
};

std::string dumpTree(const Node* root, const DumpOptions& options = {});
// The same information as a structure; every field is present.
nlohmann::json treeToJson(const Node* root);

}  // namespace engine
