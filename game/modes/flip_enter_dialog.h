#pragma once
// The offer of a memory flip game before a level: a small demo board that plays itself (the
// cards turn down, an unequal pair is turned and goes back, an equal pair is turned and leaves,
// then the cards come back) and two buttons, play (the flip game for the player's current
// puzzle) and skip (the level itself, and no flip offer again up to this puzzle).
#include <vector>

#include "game/dialogs/popup_base.h"

class FlipTile;
class Puzzle;

class FlipEnterDialog : public PopupBase {
 public:
  std::string typeName() const override { return "FlipEnterDialog"; }

  // The route of the play start: offers the flip game for the player's current puzzle when the
  // remote switch and the player's progress allow it, or starts it at once when the player took
  // the offer for this puzzle before. Answers whether it took the start over.
  static bool offerBefore(Puzzle* puzzle);

  using PopupBase::init;
  bool init() override;
  void makeContent() override;
  void onExit() override;

  // Both act on the player's current puzzle. Once every world is done there is no flip game to
  // play: play does nothing more than record the choice, and skip opens the hidden level.
  void play();
  void skip();
  FlipTile* demoTile(int index) const { return demoTiles_.at(static_cast<size_t>(index)); }

 private:
  static bool pastTheLastLevel(Puzzle* p);
  static void playHiddenLevel();

  engine::Node* tileArea_ = nullptr;
  std::vector<FlipTile*> demoTiles_;  // held by the tile area
  bool sheetsHeld_ = false;           // the demo's sheets, from init until the dialog leaves
};
