#pragma once
// A finished world's picture, small, in the middle of the screen over a transparent layer; a tap
// outside the picture closes it. Nothing in the game opens it yet. GL thread only.
#include <string>

#include "framework/ui/dialog/dialog_base.h"

class WorldData;

class FinshedWorldDialog : public zorva::DialogBase {
 public:
  static constexpr float kPictureScale = 0.236f;

  std::string typeName() const override { return "FinshedWorldDialog"; }
  bool init() override;
  // The world is not retained: it must outlive the dialog.
  bool init(WorldData* world);
  void makeContent() override;

 private:
  using zorva::DialogBase::init;

  WorldData* world = nullptr;
};
