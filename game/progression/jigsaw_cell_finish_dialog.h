#pragma once
// A piece landed in its picture: its 50 coins at once, or a multiple of them for a rewarded
// video. A pointer slides over the multipliers 2 to 5; claiming asks for the video and the
// pointer stops at its next mark. The base coins were credited with the piece; the video's
// extra is credited the moment the video pays, and the dialog reports the whole amount to its
// opener, which shows the coins flying: 50 when closed, 50 x the multiplier after the video.
#include <string>

#include "framework/ui/dialog/dialog_base.h"
#include "game/social/ad_manager.h"

namespace zorva {
class FlatButton;
}

class JigsawCellFinishDialog : public zorva::DialogBase {
 public:
  using zorva::DialogBase::init;
  std::string typeName() const override { return "JigsawCellFinishDialog"; }
  bool init() { return zorva::DialogBase::init(0); }
  void makeContent() override;

  static int getBaseCoinNum() { return 50; }
  int getMultiplier() const { return multiplier_; }
  bool isClaimPressed() const { return claimPressed_; }

  // A mark on the slide ("times2".."times5") passed; other names keep the multiplier.
  void onSlideEvent(const std::string& name);
  void playPointMoveAnims();
  void stopPointMoveAnims();
  void claimReward();
  void close();
  void claim();

 private:
  bool claimPressed_ = false;
  bool reported_ = false;
  int multiplier_ = 1;
  engine::Node* slider_ = nullptr;
  zorva::FlatButton* claimButton_ = nullptr;
  RewardedVideo video_;
};
