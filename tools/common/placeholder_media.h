// What the placeholder generators write besides pictures: silent sounds and particle
// descriptions drawn with one picture.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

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

// A skeleton of one bone with one picture of w x h that grows and fades once under each of the
// animation names; its atlas (skeletonAtlas) holds the picture at the origin of "<page>.png".
inline std::string skeletonJson(const std::vector<std::string>& animations, int w, int h) {
  const std::string size = "\"width\": " + std::to_string(w) + ", \"height\": " + std::to_string(h);
  std::string text = "{\n"
                     "  \"skeleton\": { \"images\": \"./\", " + size + " },\n"
                     "  \"bones\": [ { \"name\": \"root\" }, { \"name\": \"burst\", \"parent\": \"root\" } ],\n"
                     "  \"slots\": [ { \"name\": \"burst\", \"bone\": \"burst\", \"attachment\": \"burst\" } ],\n"
                     "  \"skins\": [\n"
                     "    { \"name\": \"default\", \"attachments\": { \"burst\": { \"burst\": { " + size + " } } } }\n"
                     "  ],\n"
                     "  \"animations\": {\n";
  for (size_t i = 0; i < animations.size(); ++i)
    text += "    \"" + animations[i] + "\": {\n"
            "      \"bones\": {\n"
            "        \"burst\": {\n"
            "          \"scale\": [\n"
            "            { \"time\": 0, \"x\": 0.2, \"y\": 0.2 },\n"
            "            { \"time\": 0.3, \"x\": 1.2, \"y\": 1.2 },\n"
            "            { \"time\": 0.6, \"x\": 0, \"y\": 0 }\n"
            "          ]\n"
            "        }\n"
            "      }\n"
            "    }" + (i + 1 < animations.size() ? ",\n" : "\n");
  return text + "  }\n"
                "}\n";
}

inline std::string skeletonAtlas(const std::string& page, int w, int h) {
  const std::string size = std::to_string(w) + ", " + std::to_string(h);
  return "\n" + page + ".png\nsize: " + std::to_string(w) + "," + std::to_string(h) +
         "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nburst\n"
         "  rotate: false\n  xy: 0, 0\n  size: " + size + "\n  orig: " + size + "\n  offset: 0, 0\n  index: -1\n";
}

}  // namespace tools
