// cwscene SCENE OUT.wav [--truth FILE]: renders a passband scene (see scene_file.h) into a
// 16-bit WAV file, and writes what each station sent as a tab-separated table.
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cwgen/wav_writer.h"
#include "cwscene/scene_render.h"

// Exit status is 2 for a bad command line or a scene that cannot be parsed or rendered, 1 when a
// file cannot be opened or written, and 0 otherwise.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string truthPath;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A --truth with nothing after it is taken as a file name, so after SCENE and OUT.wav it makes
    // three and the usage is printed.
    if (args[i] == "--truth" && i + 1 < args.size())
      truthPath = args[++i];
    else
      files.push_back(args[i]);
  }
  if (files.size() != 2) {
    std::cerr << "usage: cwscene SCENE OUT.wav [--truth FILE]\n";
    return 2;
  }
  std::ifstream in(files[0]);
  if (!in) {
    std::cerr << "cwscene: cannot read " << files[0] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  const cwscene::ParsedScene parsed = cwscene::ParseScene(text.str());
  if (!parsed.error.empty()) {
    std::cerr << "cwscene: " << files[0] << ", " << parsed.error << "\n";
    return 2;
  }
  const cwscene::Rendering r = cwscene::RenderScene(parsed.scene);
  if (!r.error.empty()) {
    std::cerr << "cwscene: " << r.error << "\n";
    return 2;
  }
  std::vector<std::int16_t> pcm(r.samples.size());
  // The rendering peaks at 0.5, so the largest sample comes to about 16384 and the rounded value
  // fits 16 bits.
  for (std::size_t k = 0; k < pcm.size(); ++k)
    pcm[k] = static_cast<std::int16_t>(std::lround(r.samples[k] * 32767));
  if (!cwgen::WriteWav(files[1], pcm, parsed.scene.sampleRate)) {
    std::cerr << "cwscene: cannot write " << files[1] << "\n";
    return 1;
  }
  // The WAV file is already written here, so a failure with the table leaves it in place.
  if (!truthPath.empty()) {
    std::ofstream truth(truthPath);
    truth << "station\tpitch_hz\twpm\tsnr_db\tfirst_s\tlast_s\tcall\ttext\n";
    for (std::size_t i = 0; i < r.sent.size(); ++i) {
      const cwscene::SentText& s = r.sent[i];
      truth << i + 1 << '\t' << s.pitchHz << '\t' << s.wpm << '\t' << s.snrDb << '\t'
            << s.firstMarkS << '\t' << s.lastMarkS << '\t' << s.call << '\t' << s.text << '\n';
    }
    // A stream that failed to open ignores the writes and stays failed, so this test also covers
    // the opening.
    if (!truth) {
      std::cerr << "cwscene: cannot write " << truthPath << "\n";
      return 1;
    }
  }
  return 0;
}
