// The particle descriptions the asset generators keep: a plist with the emitter's few values and
// the picture each particle is drawn with.
#pragma once

#include <cstdio>
#include <string>

namespace tools {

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

}  // namespace tools
