// Renders a passband scene: every station keyed by cwgen's generator at its pitch, speed, level
// and fading, the carriers, and the band noise, summed into one recording; and the truth of what
// each station sent, for scoring a decoder against.
#pragma once

#include <string>
#include <vector>

#include "cwscene/scene_file.h"

namespace cwscene {

struct SentText {
  double pitchHz = 0;
  double wpm = 0;
  double snrDb = 0;
  double firstMarkS = 0;  // the first key-down, in seconds from the start
  double lastMarkS = 0;   // the end of the last key-down
  std::string call;
  std::string text;  // as keyed: repeated, or cut at its last whole word
};

struct Rendering {
  std::vector<float> samples;  // peak at half full scale
  std::vector<SentText> sent;  // in the scene's order of stations
  std::string error;
};

Rendering RenderScene(const Scene& scene);

}  // namespace cwscene
