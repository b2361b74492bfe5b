#pragma once
// The "CLAIM" button below the level-complete and fail panels for players short of coins: a
// click plays a rewarded video, and a completed video pays coins through the collect dialog.
// Most buttons pay 100 coins. Every eleventh one made is special: it pays 200, wears side coins
// and a particle effect, and runs a 10-second bar (held while a finger is on it or its video
// runs); when the bar runs out, or once the 200 are paid, it turns into a normal button with a
// light sweep. It pays by itself, only for its own video, and stays usable after a reward.
#include <string>

#include "framework/ui/button/flat_button.h"
#include "game/social/ad_manager.h"

namespace engine {
class ClippingNode;
class ParticleSystem;
class Sprite;
}  // namespace engine
namespace zorva {
class ZorvaProgressTimer;
}

class DoneRvButton : public zorva::FlatButton {
 public:
  enum kRvState { kRvStateFail = 0, kRvStateDone = 1 };
  static constexpr float kWidth = 300, kHeight = 84;
  static constexpr float kSpecialSeconds = 10;
  static constexpr int kNormalCoins = 100, kSpecialCoins = 200;
  // Buttons made in a row before a special one.
  static constexpr int kNormalsBeforeSpecial = 10;
  static constexpr const char* kStartKey = "start_countdown";

  // Whether a host should add the button: a first-show level is configured (above 0), the
  // current level is past it and the coins are below the host's limit.
  static bool isReady(kRvState state);

  using zorva::FlatButton::init;
  // Made through zorva::make<DoneRvButton>(parent, state).
  bool init(kRvState state);
  std::string typeName() const override { return "DoneRvButton"; }

  // Shrinks to nothing; the hosts call it when they close. No video outcome is taken afterwards.
  void showExitAnimation();
  void update(float dt) override;
  void onExit() override;

  void addSpecialDecoration();
  void addSpecialParticle();
  void initProgress();
  void enableLightSweep();
  void changeToNormal();

  bool isSpecial() const { return special != 0; }
  kRvState getRvState() const { return rvState; }
  float getRemaining() const { return remaining; }
  // The unit a click asks for now.
  kAdUnit currentUnit() const;
  zorva::ZorvaProgressTimer* getProgress() const { return progress; }
  engine::Node* getDecoration() const { return decoration; }
  engine::ParticleSystem* getParticle() const { return particle; }
  engine::ClippingNode* getLightSweep() const { return lightSweep; }

 private:
  void onClick();
  void onVideo(kAdUnit unit, bool rewarded);

  kRvState rvState = kRvStateFail;
  int special = 0;
  engine::Node* iconLayer = nullptr;
  engine::Node* decoration = nullptr;
  engine::ParticleSystem* particle = nullptr;
  zorva::ZorvaProgressTimer* progress = nullptr;
  engine::Sprite* rewardImage = nullptr;
  engine::Sprite* videoTag = nullptr;
  engine::ClippingNode* lightSweep = nullptr;
  engine::Node* shield = nullptr;
  float remaining = 0;
  bool closing = false;
  RewardedVideo video;
};
