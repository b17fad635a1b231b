// Decodes a recording with the robust CW decoder alone and prints the text, as the pane would
// show it: the accuracy bench's driver for that decoder.
#include <sndfile.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "robust_cw/robust_cw_decoder.h"

namespace {

// Gathers the decoder's callbacks into one string. Characters are appended as they come and their
// sample positions are ignored, while pitch, speed and key events go to stderr when RDEBUG is set,
// so stdout carries the text alone.
class TextCollector : public sv::robust::RobustCwListener {
 public:
  // Starts with a space so that text.back() in wordGap has a character to look at, and a gap
  // before the first character adds nothing.
  std::string text = " ";
  void character(std::string_view t, std::int64_t, std::int64_t) override { text += t; }
  void wordGap(std::int64_t) override {
    if (text.back() != ' ') text += ' ';
  }
  void pitch(double hz) override {
    if (getenv("RDEBUG")) std::cerr << "pitch " << hz << "\n";
  }
  void speed(double w) override {
    if (getenv("RDEBUG")) std::cerr << "speed " << w << "\n";
  }
  void key(bool down, double snr, std::int64_t at) override {
    if (getenv("RDEBUG")) std::cerr << "key " << down << " " << snr << " " << at << "\n";
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: robust_decode FILE [--hold-wpm N] [--narrow] [--tune HZ]\n";
    return 2;
  }
  SF_INFO info{};
  SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
  if (file == nullptr) {
    std::cerr << "robust_decode: cannot read " << argv[1] << ": " << sf_strerror(nullptr) << "\n";
    return 1;
  }
  TextCollector text;
  auto made = sv::robust::MakeRobustCwDecoder(info.samplerate, text);
  if (!made.ok()) {
    std::cerr << "robust_decode: " << made.error() << "\n";
    return 2;
  }
  sv::robust::RobustCwDecoder& decoder = *made.piece();
  // An option missing its value, like an unknown word, is passed over in silence.
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--hold-wpm" && i + 1 < argc) {
      decoder.setSpeed(std::atof(argv[++i]));
      decoder.holdSpeed(true);
    } else if (arg == "--narrow") {
      decoder.setNarrowFilter(true);
    } else if (arg == "--tune" && i + 1 < argc) {
      decoder.tune(std::atof(argv[++i]));
    }
  }
  std::vector<float> frames(4096 * static_cast<std::size_t>(info.channels));
  std::vector<float> mono(4096);
  for (;;) {
    // libsndfile counts frames here, one sample per channel, so got never exceeds mono's 4096
    // entries; 0 marks the end of the file.
    const sf_count_t got = sf_readf_float(file, frames.data(), 4096);
    if (got <= 0) break;
    for (sf_count_t i = 0; i < got; ++i) {
      float sum = 0;
      for (int c = 0; c < info.channels; ++c) sum += frames[i * info.channels + c];
      mono[i] = sum / static_cast<float>(info.channels);
    }
    decoder.process({mono.data(), static_cast<std::size_t>(got)});
  }
  sf_close(file);
  // Two seconds of silence end the last word.
  std::fill(mono.begin(), mono.end(), 0.0f);
  // Goes in whole blocks: at 48000 Hz the 96000 samples wanted take 24 blocks, 98304 samples. The
  // fill above is needed because mono still holds the last audio read.
  for (int n = 0; n < 2 * info.samplerate; n += 4096) decoder.process(mono);
  std::cout << text.text << "\n";
  return 0;
}
