#pragma once
// The flip mode's how-to-play dialog, opened from the pause menu of a flip game: the rule text
// and the self-playing demo board (flip_demo.h); its close button closes it and answers 0.
#include <vector>

#include "game/dialogs/popup_base.h"

class FlipTile;

class FlipHowToPlayDialog : public PopupBase {
 public:
  std::string typeName() const override { return "FlipHowToPlayDialog"; }

  using PopupBase::init;
  bool init() override;
  void makeContent() override;

  FlipTile* demoTile(int index) const { return demoTiles_.at(static_cast<size_t>(index)); }

 private:
  engine::Node* desc_ = nullptr;
  engine::Node* tileArea_ = nullptr;
  std::vector<FlipTile*> demoTiles_;  // held by the tile area
};
