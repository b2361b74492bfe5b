// The placeholder of every sound the generators keep: a tenth of a second of silence.
#pragma once

#include <string>

namespace tools {

// Four frames of MPEG-1 layer III at 128 kbit/s and 44.1 kHz whose bodies are all zero.
inline std::string silentMp3() {
  std::string frame(417, '\0');
  frame[0] = '\xFF';
  frame[1] = '\xFB';
  frame[2] = '\x90';
  frame[3] = '\x64';
  std::string s;
  for (int i = 0; i < 4; ++i) s += frame;
  return s;
}

}  // namespace tools
