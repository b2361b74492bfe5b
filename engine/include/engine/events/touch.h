#pragma once
// One finger on the screen, in world coordinates (design units, y up), from its first contact
// to its release.
#include "engine/base/ref.h"
#include "engine/math/geometry.h"

namespace engine {

class Touch : public Ref {
 public:
  Touch(int id, const Vec2& location) : id_(id), start_(location), previous_(location), location_(location) {}

  int getId() const { return id_; }
  Vec2 getLocation() const { return location_; }
  Vec2 getPreviousLocation() const { return previous_; }
  Vec2 getStartLocation() const { return start_; }
  // Since the previous report.
  Vec2 getDelta() const { return location_ - previous_; }

  // A new report: the current location becomes the previous one.
  void moveTo(const Vec2& location) {
    previous_ = location_;
    location_ = location;
  }

 private:
  int id_;
  Vec2 start_;
  Vec2 previous_;
  Vec2 location_;
};

}  // namespace engine
