#pragma once
// The lucky-spin wheel, opened by a full spin bar. Its opener learns of its end only through the
// node's on-exit hook. This build shows the wheel and its close button ("spin_close"); the
// spins, their prizes and the video spin come with the wheel's own screen.
#include "framework/ui/dialog/dialog_base.h"

class TurntableDialog : public zorva::DialogBase {
 public:
  using zorva::DialogBase::init;
  std::string typeName() const override { return "TurntableDialog"; }
  // With freeSpin the first spin is free. False when the layout cannot be built.
  bool init(bool freeSpin);
  void makeContent() override;
  bool hasFreeSpin() const { return freeSpin_; }

 private:
  bool freeSpin_ = false;
};
