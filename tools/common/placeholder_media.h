// What the placeholder generators write besides pictures: silent sounds and particle
// descriptions drawn with one picture.
#pragma once

#include <cstdio>
#include <string>

namespace tools {

// Four frames of MPEG-1 layer III at 128 kbit/s and 44.1 kHz whose bodies are all zero: a tenth
// of a second of silence.
inline std::string silence() {
  std::string frame(417, '\0');
  frame[0] = '\xFF';
  frame[1] = '\xFB';
  frame[2] = '\x90';
  frame[3] = '\x64';
  std::string s;
  for (int i = 0; i < 4; ++i) s += frame;
  return s;
}

// A particle system's description: its size, how long it emits, its particles' life and rate,
// and the picture each particle shows.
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
