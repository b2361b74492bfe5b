#pragma once
// What the board's asset generators share: the flat placeholder shapes and the particle
// description drawn with one picture.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace board_art {

enum class Shape { Box, Disc, Ring, Star };

// Whether the pixel (px, py) of a w x h picture lies inside the shape.
inline bool inside(Shape shape, int w, int h, int px, int py) {
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0;
  const double dx = px + 0.5 - cx, dy = py + 0.5 - cy, d2 = dx * dx + dy * dy;
  switch (shape) {
    case Shape::Box: return true;
    case Shape::Disc: return d2 <= r * r;
    case Shape::Ring: return d2 <= r * r && d2 >= (r * 0.8) * (r * 0.8);
    case Shape::Star: return std::abs(dx) + std::abs(dy) <= r || d2 <= (r * 0.55) * (r * 0.55);
  }
  return false;
}

// A particle system drawn with one picture (a sheet frame or an image file).
struct Particle {
  const char* file;
  int maxParticles;
  float duration, life, lifeVar, rate;
  const char* texture;
};
inline std::string particlePlist(const Particle& p) {
  char body[512];
  std::snprintf(body, sizeof body,
                "<key>maxParticles</key><integer>%d</integer>\n"
                "<key>duration</key><real>%g</real>\n"
                "<key>particleLifespan</key><real>%g</real>\n"
                "<key>particleLifespanVariance</key><real>%g</real>\n"
                "<key>emissionRate</key><real>%g</real>\n"
                "<key>textureFileName</key><string>%s</string>\n",
                p.maxParticles, static_cast<double>(p.duration), static_cast<double>(p.life),
                static_cast<double>(p.lifeVar), static_cast<double>(p.rate), p.texture);
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
             "<plist version=\"1.0\">\n<dict>\n") +
         body + "</dict>\n</plist>\n";
}

}  // namespace board_art
