// One station of the band: the working-rate signal mixed down by its pitch, low-passed and
// brought down to a few kilohertz, with the tone put back at a fixed audio pitch for a robust
// decoder of its own that searches only around it. The decoder's events come back with the
// channel's id and in input samples, and its text goes through the call-sign rule.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <memory>
#include <span>

#include "robust_cw/fir_filters.h"
#include "robust_cw/robust_cw_decoder.h"
#include "skimmer/heard_calls.h"
#include "skimmer/skimmer_listener.h"

namespace sv::skimmer {

class SkimChannel : private robust::RobustCwListener {
 public:
  // `workingRate`: the rate of the band's signal; `inputFactor`: input samples per working
  // sample, for the times told.
  // `frontDelay`: input samples by which the working signal lags the input.
  SkimChannel(double workingRate, int inputFactor, double frontDelay, SkimmerListener& listener);
  ~SkimChannel() override;
  SkimChannel(const SkimChannel&) = delete;
  SkimChannel& operator=(const SkimChannel&) = delete;

  // Starts listening at a pitch as channel `id`, its first working sample being `firstSample`.
  void start(int id, double pitchHz, std::int64_t firstSample);
  void push(float x) {
    std::complex<float> z = mixer_.mix(x);
    if (coarse_ && !coarse_->push(z, z)) return;
    if (!decimator_->push(z, z)) return;
    toAudio(z);
  }
  // The input has ended.
  void finish();
  // Frees the channel; a station found is told gone.
  void stop(std::int64_t sample);
  // Against a neighbour closer than the wide filter's width.
  void setNarrowFilter(bool on) { decoder_->setNarrowFilter(on); }

  bool active() const { return id_ >= 0; }
  bool found() const { return found_; }
  int id() const { return id_; }
  double pitchHz() const { return pitchHz_; }
  double startHz() const { return startHz_; }
  // The working sample of its last character, or of its start before any.
  std::int64_t lastHeard() const { return lastHeard_; }

 private:
  void toAudio(std::complex<float> z);
  void endWord(std::int64_t sample);
  void confirm();
  void tellSnr();
  std::int64_t inputSample(std::int64_t channelSample) const;

  void character(std::string_view text, std::int64_t startSample, std::int64_t endSample) override;
  void characterMargin(double margin) override;
  void wordGap(std::int64_t sample) override;
  void pitch(double hz) override;
  void speed(double wpm) override;
  void key(bool down, double snrDb, std::int64_t sample) override;

  SkimmerListener& listener_;
  double workingRate_;
  int inputFactor_;
  double frontDelay_;
  int coarseFactor_;    // working samples per sample of the coarse stage
  int factor_;          // working samples per channel sample
  double channelRate_;  // as the decoder is told it
  double delay_ = 0;    // of both stages, in working samples
  robust::Mixer mixer_;
  std::unique_ptr<robust::ComplexDecimator> coarse_, decimator_;
  std::complex<double> up_{1, 0}, upStep_{1, 0};  // back up to the decoder's pitch
  int sinceExact_ = 0;
  std::int64_t channelSamples_ = 0;
  std::unique_ptr<robust::RobustCwDecoder> decoder_;
  HeardCalls calls_;

  int id_ = -1;
  bool found_ = false;
  double startHz_ = 0, pitchHz_ = 0;
  std::int64_t firstSample_ = 0;  // working sample of the channel's first
  std::int64_t lastHeard_ = 0;
  std::int64_t lastKeyUp_ = 0;  // channel sample
  bool keyDown_ = false;
  double wpm_ = 0;
  std::string_view lastText_;  // the character whose margin comes next
  std::int64_t lastEnd_ = 0;
  double reportedSnr_ = -99;
  double markSnr_ = -99;  // in 500 Hz, at the last key-down
  static constexpr std::size_t kCallsKept = 4;
  std::array<Word, kCallsKept> callsTold_{};  // the calls told last, for a QSO's two
  std::size_t callsToldPos_ = 0;
  // Read before the channel is a station, in channel samples.
  struct Held {
    std::string_view text;
    std::int64_t start = 0, end = 0;
    double margin = 0;
    bool wordGap = false;
  };
  std::array<Held, 32> held_{};
  std::size_t heldCount_ = 0;
};

}  // namespace sv::skimmer
