// The robust CW decoder: audio samples in, decoded characters and key events out. It finds the
// keyed tone itself, follows its drift, learns the speed, and copies weak, fading and crowded
// signals from the first character. It reads no control, clock or pane: its time is the count
// of samples given to process(), and everything it finds goes to a listener.
#pragma once

#include <complex>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "robust_cw/fir_filters.h"
#include "robust_cw/keying_reader.h"
#include "robust_cw/morse_trie.h"
#include "robust_cw/tone_search.h"

namespace sv::robust {

struct RobustCwOptions {
  double lowestHz = 150;    // the tone search covers lowestHz..highestHz
  double highestHz = 3000;  // capped below half the sample rate
};

// Receives the decoder's events; times are sample counts since the start (or the last reset).
class RobustCwListener {
 public:
  virtual ~RobustCwListener() = default;
  // A character: a letter, digit or sign, or a prosign written as "<BT>", "<AR>", ...
  virtual void character(std::string_view text, std::int64_t startSample,
                         std::int64_t endSample) = 0;
  // How sure the reading is of the character just given: the lead of its likelihood over the
  // best rival reading's, in natural-log units (see DecodedSymbol::margin).
  virtual void characterMargin(double /*margin*/) {}
  // A gap between words after the last character.
  virtual void wordGap(std::int64_t sample) = 0;
  // The keyed tone's frequency, when it is found and when it moves.
  virtual void pitch(double hz) = 0;
  // The speed in words per minute (PARIS), when it is first known and when it changes.
  virtual void speed(double wpm) = 0;
  // The key went down or up; snrDb: the mark over the noise in the matched filter's bandwidth.
  virtual void key(bool down, double snrDb, std::int64_t sample) = 0;
};

class RobustCwDecoder {
 public:
  RobustCwDecoder(int sampleRate, RobustCwListener& listener, RobustCwOptions options = {});
  ~RobustCwDecoder();
  RobustCwDecoder(const RobustCwDecoder&) = delete;
  RobustCwDecoder& operator=(const RobustCwDecoder&) = delete;

  // Empty when the decoder works, otherwise why not ("sample rate must be ..."); a decoder
  // that does not work ignores its input.
  const std::string& error() const { return error_; }

  // Audio in [-1, 1]; allocates nothing.
  void process(std::span<const float> samples);
  // The input has ended: writes out the word in progress, which would otherwise wait for a word
  // gap of silence to pass, and the text of the first seconds after the tone was found, which
  // waits until no stronger tone has come up. More input afterwards starts a new word.
  void finish();
  // Forgets the signal, as at construction; the limits, filter and speed hold stay.
  void reset();

  // Tunes to a frequency and stays there, following only its drift.
  void tune(double hz);
  // Searches only within halfWidthHz of centreHz; a half width of 0 searches the whole band.
  void limitSearch(double centreHz, double halfWidthHz);
  // A narrower filter around the tone, against a neighbour very close by.
  void setNarrowFilter(bool on);
  // Learns the speed afresh from the next marks.
  void restartSpeed();
  // Keeps the speed as it is (or as set) instead of learning it.
  void holdSpeed(bool on);
  // Sets the speed to expect; the characters not written out yet are read again at it.
  void setSpeed(double wpm);
  // Word gaps are taken `scale` times as long as learnt from the sender: above 1 fewer pauses
  // end a word, below 1 more do.
  void setWordGapScale(double scale);

  std::int64_t samples() const { return samples_; }
  // The tone the decoder listens to, 0 while it has found none.
  double tunedHz() const { return tunedHz_; }

 private:
  void onWorkingSample(float x);
  void onSpectrum();
  void onFrame(std::complex<float> z);
  void lock(double hz, std::int64_t replayFrom, bool forgetTiming);
  void feedChannel(float x);
  void pushRecentFrames();
  void replayFrames(std::int64_t readFrom = std::numeric_limits<std::int64_t>::min());
  std::int64_t confirmSpeed();
  void readWithLearntSpeed();
  void endProbation();
  // Held back: on probation, or waiting to be read again.
  bool holding() const { return probationEnd_ > 0 || rereadPending_; }
  // Writes the held symbols out, unless they are still held back.
  void releaseHeld();
  // The held symbols are not read again: written out, unless still on probation.
  void giveUpReread();
  // Holds nothing back any more: the held symbols are written out.
  void stopHolding();
  void readAgainCoherently();
  std::int64_t firstRecentFrame() const;
  void trackFrequency();
  void drainEvents();
  void write(const DecodedSymbol& symbol);
  std::int64_t sampleOfFrame(double frame) const;
  // The frame at which the last character written ended; the lowest frame before any.
  std::int64_t lastWrittenFrame() const;
  double searchLow() const;
  double searchHigh() const;

  RobustCwListener& listener_;
  RobustCwOptions options_;
  std::string error_;
  int workingFactor_ = 1;  // input samples per working sample
  int channelFactor_ = 1;  // working samples per frame
  double workingRate_ = 0;
  double frameRate_ = 0;
  double filterDelaySamples_ = 0;
  int settleFrames_ = 0;  // frames the channel filter needs to fill after a lock

  std::unique_ptr<RealDecimator> front_;
  std::unique_ptr<ToneSearch> search_;
  std::unique_ptr<Mixer> mixer_;
  // The channel: a coarse stage to about 2 kHz, then the wide or the narrow final stage.
  std::unique_ptr<ComplexDecimator> channelCoarse_, channelWide_, channelNarrow_;
  MorseTrie trie_;
  std::unique_ptr<KeyingReader> reader_;

  std::vector<float> workingRing_;  // the last seconds at the working rate, for a late lock
  std::int64_t workingCount_ = 0;   // working samples since the start
  std::vector<std::complex<float>> frameRing_;  // the frames since the lock, for a replay
  std::int64_t frameCount_ = 0;                 // frames since the start
  std::int64_t lockFrame_ = 0;                  // first frame of the current lock
  bool replaying_ = false;
  bool discarding_ = false;  // a first pass that only warms the levels up
  bool catchingUp_ = false;  // reading the recent past after a lock

  std::int64_t samples_ = 0;
  double tunedHz_ = 0;
  bool userTuned_ = false;
  bool narrow_ = false;
  double limitCentre_ = 0, limitHalfWidth_ = 0;
  double pendingHz_ = 0;
  int pendingCount_ = 0;
  int strongerCount_ = 0;
  std::int64_t probationEnd_ = 0;  // working sample at which the first lock's probation ends
  // The first reading of a signal, held back with the probation's, is read once more as soon
  // as the carrier's phase holds.
  bool rereadPending_ = false;
  std::int64_t textStart_ = 0;                 // the frame from which that reading writes runs
  std::vector<DecodedSymbol> held_;            // read while held back; times in input samples
  std::vector<KeyingReader::Retune> retunes_;  // the mixer's steps since the lock, oldest first
  std::int64_t lastWrittenSample_ = 0;
  double reportedPitch_ = 0;
  double reportedSpeed_ = 0;
  bool reportedDown_ = false;
};

}  // namespace sv::robust
