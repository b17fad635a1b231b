// The CW skimmer: every keyed signal of a passband decoded at once. One front end brings the
// input to the band's working rate, one tone finder watches the whole band, and each station it
// finds gets a channel of its own (mixer, filter, robust decoder, call-sign rule). It reads no
// clock: its time is the count of samples given to process(), and what it finds goes to a
// listener, in the order it is found.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "robust_cw/front_end.h"
#include "skimmer/band_channelizer.h"
#include "skimmer/band_finder.h"
#include "skimmer/skim_channel.h"
#include "skimmer/skimmer_listener.h"

namespace sv::skimmer {

struct SkimmerOptions {
  double lowestHz = 150;
  double highestHz = 0;  // 0: 0.45 times the sample rate
  int maxChannels = 64;
  double goneAfterSeconds = 30;  // a station silent this long has gone
};

class Skimmer {
 public:
  struct Made {
    std::unique_ptr<Skimmer> skimmer;
    std::string error;  // why not, when skimmer is null
  };
  static Made Create(int sampleRate, SkimmerListener& listener, SkimmerOptions options = {});
  ~Skimmer();
  Skimmer(const Skimmer&) = delete;
  Skimmer& operator=(const Skimmer&) = delete;

  // Audio in [-1, 1]; allocates nothing.
  void process(std::span<const float> samples);
  // The input has ended: every channel writes out what it holds.
  void finish();
  // Forgets every station, as at construction; the stations found are not told gone.
  void reset();

  std::int64_t samples() const { return samples_; }
  int sampleRate() const { return sampleRate_; }
  const SkimmerOptions& options() const { return options_; }
  // Channels listening now, stations found or not yet.
  int activeChannels() const;

 private:
  Skimmer(int sampleRate, SkimmerListener& listener, SkimmerOptions options,
          robust::FrontEnd front);
  void onWorking(std::span<const float> working);
  void onFinderPiece(std::span<const float> working);
  void onSpectrum();
  void watchQuiet();
  void watch(const robust::ToneFinder::Candidate& c);
  void open(const robust::ToneFinder::Candidate& c);
  void sweep();
  bool owned(double hz) const;
  bool coolingDown(double hz) const;
  // Whether a channel's station nearby is so much stronger that a faint tone is its sidebands.
  bool outshone(const robust::ToneFinder::Candidate& c) const;
  // Whether another channel listens within kNarrowBelowHz of a pitch.
  bool hasNeighbour(double hz, const SkimChannel* self) const;

  SkimmerListener& listener_;
  SkimmerOptions options_;
  int sampleRate_;
  double workingRate_;
  robust::FrontEnd front_;
  std::vector<float> frontOut_;  // the front end's output
  std::unique_ptr<BandFinder> finder_;
  std::unique_ptr<BandChannelizer> band_;
  std::vector<float> channelPast_;  // the kept hops' audio of the channel starting
  std::vector<std::unique_ptr<SkimChannel>> channels_;
  std::int64_t working_ = 0;
  std::int64_t samples_ = 0;
  // The band's power: over the spectrum in progress, and over the last spectra. A band gone
  // quiet (a recording's silent end, a muted receiver) makes every bin's statistics swing as
  // they decay, which looks like keying everywhere: no channel opens until they have settled.
  double blockEnergy_ = 0;
  std::vector<double> recentPower_;
  std::size_t recentPos_ = 0;
  std::int64_t blockSamples_ = 0;
  std::int64_t quietUntil_ = 0;
  int nextId_ = 0;

  struct Watched {
    double hz = 0;
    double score = 0;
    int seen = 0;        // spectra in a row, strong enough to open soon
    int seenSteady = 0;  // spectra in a row, strong enough to open in the end
    bool now = false;
  };
  std::vector<Watched> watched_;
  struct Cooling {
    double hz = 0;
    double score = 0;  // the finder's there when the channel went
    std::int64_t until = 0;
  };
  std::vector<Cooling> cooling_;
};

}  // namespace sv::skimmer
