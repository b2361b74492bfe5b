#pragma once
// A particle emitter described by a property-list file. Only its lifetime is modelled: it emits
// from its start (creation or a reset) until its duration has passed or it is stopped, and it
// has finished once it has been inactive for the particles' life plus life variance, when the
// last particle would have died. A finished system set to remove itself leaves its parent with
// cleanup. Time passes only while the system runs (its per-frame update is registered on enter
// and dropped on exit), so a pooled system without a parent stands still, and one removed with
// cleanup and added again runs on. Particle positions and pixels are not computed.
#include <string>

#include "engine/scene/node.h"

namespace engine {

class ParticleSystem : public Node {
 public:
  enum class PositionType { Free, Relative, Grouped };
  static constexpr float kDurationInfinity = -1;

  // Autoreleased; nullptr with a log line when the file is missing or is not a particle
  // description (a dictionary with a numeric "maxParticles").
  static ParticleSystem* create(const std::string& plistFile);
  virtual bool initWithFile(const std::string& plistFile);

  const std::string& getFile() const { return file_; }
  // Emission time; any negative value (kDurationInfinity) emits until stopped.
  void setDuration(float seconds) { duration_ = seconds; }
  float getDuration() const { return duration_; }
  void setLife(float seconds) { life_ = seconds; }
  float getLife() const { return life_; }
  void setLifeVar(float seconds) { lifeVar_ = seconds; }
  float getLifeVar() const { return lifeVar_; }
  void setTotalParticles(int count) { totalParticles_ = count; }
  int getTotalParticles() const { return totalParticles_; }
  // The stored "emissionRate", else total particles over life.
  void setEmissionRate(float perSecond) { emissionRate_ = perSecond; }
  float getEmissionRate() const { return emissionRate_; }
  const std::string& getTextureFileName() const { return textureFile_; }
  void setPositionType(PositionType type) { positionType_ = type; }
  PositionType getPositionType() const { return positionType_; }

  void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
  bool isAutoRemoveOnFinish() const { return autoRemove_; }
  void setRemoveWhenFinished(bool on) { setAutoRemoveOnFinish(on); }
  bool isRemoveWhenFinished() const { return isAutoRemoveOnFinish(); }

  // Emits again from the start, as at creation.
  void resetSystem();
  void restart() { resetSystem(); }
  // Stops emitting now; the particles already out live their life.
  void stopSystem();
  void stopEmitting() { stopSystem(); }
  bool isActive() const { return active_; }
  bool isFinished() const { return finished_; }
  // Seconds since the start, and since emission ended.
  float getElapsed() const { return static_cast<float>(elapsed_); }
  float getInactiveTime() const { return static_cast<float>(inactiveTime_); }
  // A rough estimate for display only: rate × elapsed up to the total while emitting, then
  // falling to 0 over the particles' life.
  int getParticleCount() const;

  void update(float dt) override;
  void onEnter() override;
  void onExit() override;

  std::string typeName() const override { return "ParticleSystem"; }
  // file="…" active=… finished=…
  void describe(Describer& out) const override;
  // One "particle" command naming the description file.
  void draw(Renderer* renderer, const Affine& transform, uint32_t flags) override;

 private:
  double fadeTime() const;

  std::string file_;
  std::string textureFile_;
  float duration_ = kDurationInfinity;
  float life_ = 0;
  float lifeVar_ = 0;
  int totalParticles_ = 0;
  float emissionRate_ = 0;
  PositionType positionType_ = PositionType::Free;
  bool autoRemove_ = false;
  bool active_ = true;
  bool finished_ = false;
  double elapsed_ = 0;
  double inactiveTime_ = 0;
};

}  // namespace engine
