// A passband scene as a text file, one item a line, `#` starts a comment:
//   rate 48000                 sample rate (default 12000)
//   seconds 60                 length (default: the last station's end)
//   noise shaped|white|none    band noise: through a 300-2700 Hz filter, or white up to half
//                              the rate (default shaped)
//   seed 7                     the noise and the jitter
//   station pitch=700 wpm=25 snr=10 start=1.5 end=40 text="CQ DE DL1ABC" repeat
//           fade=20/0.2 jitter=0.05 call=DL1ABC
//   carrier pitch=1234 snr=20
// A station's snr is its key-down power over the noise power in 500 Hz (as cwgen's); it keys
// its text from `start` seconds, once, or with `repeat` over and over until `end`; a text too
// long for its end loses its last words. `call` is the call sign the station sends as its own,
// for scoring. A carrier stands through the whole scene.
#pragma once

#include <string>
#include <vector>

namespace cwscene {

enum class Noise { Shaped, White, None };

struct Station {
  double pitchHz = 700;
  double wpm = 20;
  double snrDb = 10;
  double startS = 0.5;
  double endS = 0;  // 0: as long as its text
  std::string text;
  bool repeat = false;
  double fadeDepthDb = 0;
  double fadeRateHz = 0.2;
  double jitter = 0;
  std::string call;
};

struct Carrier {
  double pitchHz = 0;
  double snrDb = 0;
};

struct Scene {
  int sampleRate = 12000;
  double seconds = 0;
  Noise noise = Noise::Shaped;
  unsigned seed = 1;
  std::vector<Station> stations;
  std::vector<Carrier> carriers;
};

// The scene, or an error message naming the line ("line 4: unknown field 'pich'").
struct ParsedScene {
  Scene scene;
  std::string error;
};
ParsedScene ParseScene(const std::string& text);

}  // namespace cwscene
