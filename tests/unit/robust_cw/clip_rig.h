// Generated clips and a listener that records what the robust decoder reports.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cwgen/cw_generator.h"
#include "robust_cw/robust_cw_decoder.h"

namespace sv::robust::test {

inline std::vector<float> ToFloat(const std::vector<std::int16_t>& clip) {
  std::vector<float> out(clip.size());
  for (std::size_t i = 0; i < clip.size(); ++i) out[i] = clip[i] / 32768.0f;
  return out;
}

inline std::vector<float> Clip(const std::string& text, const cwgen::Options& options) {
  return ToFloat(cwgen::Generate(text, options));
}

struct Character {
  std::string text;
  std::int64_t start = 0;
  std::int64_t end = 0;
};

class Recorder : public RobustCwListener {
 public:
  std::string text;  // characters, and a space at every word gap
  std::vector<Character> characters;
  std::vector<double> pitches, speeds;
  std::vector<std::pair<bool, std::int64_t>> keys;

  void character(std::string_view t, std::int64_t start, std::int64_t end) override {
    text += t;
    characters.push_back({std::string(t), start, end});
  }
  void wordGap(std::int64_t) override { text += ' '; }
  void pitch(double hz) override { pitches.push_back(hz); }
  void speed(double wpm) override { speeds.push_back(wpm); }
  void key(bool down, double, std::int64_t sample) override { keys.push_back({down, sample}); }
};

// A decoder for a rate it can use.
inline std::unique_ptr<RobustCwDecoder> Make(int rate, RobustCwListener& listener) {
  auto made = MakeRobustCwDecoder(rate, listener);
  if (!made.ok()) throw std::invalid_argument(made.error());
  return std::move(made).take();
}

// Decodes the samples in blocks of `block`, then two seconds of silence that end the last word.
inline void Decode(RobustCwDecoder& decoder, const std::vector<float>& samples, int rate,
                   std::size_t block = 256) {
  for (std::size_t i = 0; i < samples.size(); i += block) {
    decoder.process({samples.data() + i, std::min(block, samples.size() - i)});
  }
  const std::vector<float> silence(static_cast<std::size_t>(2 * rate), 0.0f);
  decoder.process(silence);
}

inline std::string DecodeText(const std::vector<float>& samples, int rate) {
  Recorder recorder;
  Decode(*Make(rate, recorder), samples, rate);
  return recorder.text;
}

}  // namespace sv::robust::test
