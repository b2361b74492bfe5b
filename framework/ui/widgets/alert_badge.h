#pragma once
// The small animated badge put on buttons that have something new: it pops in once, then pulses
// for as long as it is shown. Its skeleton is "spine/icon_alert.json" with its atlas.
//
// Main thread only.
#include <string>

#include "engine/scene/node.h"

class RedDot : public engine::Node {
 public:
  ~RedDot() override;
  // The skeleton plays "1_show" once on track 1 and "2_loop" there, looping, one second later.
  // A skeleton that cannot be loaded leaves the badge empty (logged).
  bool init() override;
  std::string typeName() const override { return "RedDot"; }
};
