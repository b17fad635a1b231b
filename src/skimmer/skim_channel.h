// One station of the band: its tuner's audio, the tone at a fixed pitch, read by a robust
// decoder of its own that searches only around it. The decoder's events come back with the
// channel's id and in input samples, and its text goes through the call-sign rule.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <memory>
#include <span>

#include "robust_cw/robust_cw_decoder.h"
#include "skimmer/carrier_notch.h"
#include "skimmer/heard_calls.h"
#include "skimmer/skimmer_listener.h"
#include "skimmer/station_tuner.h"

namespace sv::skimmer {

class SkimChannel : private robust::RobustCwListener {
 public:
  // `band`: the band's spectra; `inputPerWorking`: input samples per working sample, for the
  // times told; `past`: room for the audio of every kept hop, which the channels starting one
  // after the other share.
  SkimChannel(const BandChannelizer& band, double inputPerWorking, SkimmerListener& listener,
              std::span<float> past);
  ~SkimChannel() override;
  SkimChannel(const SkimChannel&) = delete;
  SkimChannel& operator=(const SkimChannel&) = delete;

  // Starts listening at a pitch as channel `id` from working sample `fromSample` on, which lies
  // within hop `firstHop`, the first it is given. The kept hops from `oldestHop` up to
  // `endHop` show whether a steady carrier lies beside the station, to be taken out of its
  // audio.
  void start(int id, double pitchHz, std::int64_t firstHop, std::int64_t fromSample,
             std::int64_t oldestHop, std::int64_t endHop);
  // The band's next hop, one it keeps. Allocates nothing.
  void process(std::int64_t hop);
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
  // The tuner's audio of kept hops into past_, as much as it holds; how much.
  std::size_t hear(std::int64_t firstHop, std::int64_t endHop);
  void learnCarrier(std::int64_t oldestHop, std::int64_t firstHop, std::int64_t endHop);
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
  double inputPerWorking_;
  StationTuner tuner_;
  CarrierNotch notch_;
  std::array<float, BandChannelizer::kAudioPerHop> audio_{};
  std::span<float> past_;  // the kept hops' audio, for the carrier's look
  std::int64_t channelSamples_ = 0;
  std::int64_t skip_ = 0;  // audio samples before fromSample still to drop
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
