#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/platform/file_system.h"
#include "engine/platform/plist.h"
#include "engine/render/renderer.h"
#include "engine/scene/describer.h"

namespace engine {

namespace {

// Times within this of each other count as equal, so 30 frames of 1/60 s reach 0.5 s.
constexpr double kTolerance = 1e-4;

// A finite number, or absent (then `out` keeps its value). False for anything else.
bool readNumber(const nlohmann::json& dict, const char* key, double& out) {
  auto it = dict.find(key);
  if (it == dict.end()) return true;
  if (!it->is_number()) return false;
  const double v = it->get<double>();
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
  out = v;
  return true;
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
  auto* p = new ParticleSystem();
  if (!p->initWithFile(plistFile)) {
    delete p;
    return nullptr;
  }
  p->autorelease();
  return p;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
  if (!Node::init()) return false;
  Data data = FileSystem::getInstance()->readData(plistFile);
  if (data.isNull()) {
    log("[ParticleSystem] cannot read \"%s\"", plistFile.c_str());
    return false;
  }
  nlohmann::json dict = plist::readData(data);
  if (!dict.is_object()) {
    log("[ParticleSystem] \"%s\" is not a property-list dictionary", plistFile.c_str());
    return false;
  }
  double total = -1, duration = 0, life = 0, lifeVar = 0, rate = -1;
  const char* bad = nullptr;
  if (!readNumber(dict, "maxParticles", total) || total < 0 ||
      total > std::numeric_limits<int>::max())
    bad = "maxParticles";
  else if (!readNumber(dict, "duration", duration))
    bad = "duration";
  else if (!readNumber(dict, "particleLifespan", life))
    bad = "particleLifespan";
  else if (!readNumber(dict, "particleLifespanVariance", lifeVar))
    bad = "particleLifespanVariance";
  else if (!readNumber(dict, "emissionRate", rate))
    bad = "emissionRate";
  if (bad) {
    log("[ParticleSystem] \"%s\": \"%s\" is missing or not a usable number", plistFile.c_str(), bad);
    return false;
  }
  auto texture = dict.find("textureFileName");
  if (texture != dict.end() && !texture->is_string()) {
    log("[ParticleSystem] \"%s\": \"textureFileName\" is not text", plistFile.c_str());
    return false;
  }

  file_ = plistFile;
  textureFile_ = texture != dict.end() ? texture->get<std::string>() : std::string();
  totalParticles_ = static_cast<int>(total);
  duration_ = static_cast<float>(duration);
  life_ = static_cast<float>(life);
  lifeVar_ = static_cast<float>(lifeVar);
  if (rate >= 0)
    emissionRate_ = static_cast<float>(rate);
  else
    emissionRate_ = life_ > 0 ? static_cast<float>(totalParticles_ / life) : static_cast<float>(totalParticles_);
  resetSystem();
  return true;
}

void ParticleSystem::resetSystem() {
  active_ = true;
  finished_ = false;
  elapsed_ = 0;
  inactiveTime_ = 0;
}

void ParticleSystem::stopSystem() {
  if (!active_) return;
  active_ = false;
  inactiveTime_ = 0;
}

double ParticleSystem::fadeTime() const {
  return std::max(0.0, static_cast<double>(life_) + lifeVar_);
}

int ParticleSystem::getParticleCount() const {
  if (finished_) return 0;
  auto emitted = [this](double seconds) {
    return std::min(static_cast<double>(totalParticles_), std::max(0.0, emissionRate_ * seconds));
  };
  if (active_) return static_cast<int>(emitted(elapsed_));
  const double fade = fadeTime();
  const double left = fade > 0 ? std::max(0.0, 1 - inactiveTime_ / fade) : 0;
  return static_cast<int>(emitted(elapsed_ - inactiveTime_) * left);
}

void ParticleSystem::update(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  elapsed_ += dt;
  if (active_) {
    if (duration_ >= 0 && elapsed_ + kTolerance >= duration_) {
      active_ = false;
      // The part of the frame after the emission ended already counts.
      inactiveTime_ = std::max(0.0, elapsed_ - duration_);
    }
  } else if (!finished_) {
    inactiveTime_ += dt;
  }
  if (!active_ && !finished_ && inactiveTime_ + kTolerance >= fadeTime()) finished_ = true;
  if (finished_ && autoRemove_ && getParent()) {
    RefPtr<Node> hold(this);  // the parent may hold the last reference
    removeFromParentAndCleanup(true);
  }
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  scheduleUpdate();
}

void ParticleSystem::onExit() {
  unscheduleUpdate();
  Node::onExit();
}

void ParticleSystem::describe(Describer& out) const {
  Node::describe(out);
  out.text("file", file_);
  out.flag("active", active_);
  out.flag("finished", finished_);
}

void ParticleSystem::draw(Renderer* renderer, const Affine& transform, uint32_t flags) {
  (void)flags;
  if (!renderer) return;
  DrawCommand c;
  c.node = this;
  c.kind = "particle";
  c.transform = transform;
  c.opacity = getDisplayedOpacity();
  c.color = getDisplayedColor();
  c.globalZ = getGlobalZOrder();
  c.resource = file_;
  renderer->addCommand(c);
}

}  // namespace engine
