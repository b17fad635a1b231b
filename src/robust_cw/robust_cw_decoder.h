// The robust CW decoder: audio samples in, decoded characters and key events out. It finds the
// keyed tone itself, follows its drift, learns the speed, and copies weak, fading and crowded
// signals from the first character. It reads no control, clock or pane: its time is the count
// of samples given to process(), and everything it finds goes to a listener.
#pragma once

#include <complex>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "robust_cw/acquisition.h"
#include "robust_cw/built.h"
#include "robust_cw/channel.h"
#include "robust_cw/frame_history.h"
#include "robust_cw/keying_offset.h"
#include "robust_cw/front_end.h"
#include "robust_cw/morse_trie.h"
#include "robust_cw/output_gate.h"
#include "robust_cw/reading.h"
#include "robust_cw/ring.h"
#include "robust_cw/time_base.h"
#include "robust_cw/tone_finder.h"
#include "robust_cw/turn_watch.h"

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

class RobustCwDecoder;

// Builds a decoder for audio at `sampleRate` (4000 to 384000 Hz) that tells `listener` what it
// hears, or says why it cannot ("sample rate must be ...").
Built<std::unique_ptr<RobustCwDecoder>> MakeRobustCwDecoder(int sampleRate,
                                                            RobustCwListener& listener,
                                                            RobustCwOptions options = {});

// The decoder's facade: it composes the pieces (front end, tone finder, acquisition, channel,
// frame history, reading, output gate, time base) and carries out what they decide.
class RobustCwDecoder {
 public:
  ~RobustCwDecoder();
  RobustCwDecoder(const RobustCwDecoder&) = delete;
  RobustCwDecoder& operator=(const RobustCwDecoder&) = delete;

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
  // The tuning follows a drifting tone up to reachHz beyond that range.
  void limitSearch(double centreHz, double halfWidthHz, double reachHz = 60);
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
  friend Built<std::unique_ptr<RobustCwDecoder>> MakeRobustCwDecoder(int, RobustCwListener&,
                                                                     RobustCwOptions);
  RobustCwDecoder(FrontEnd front, ToneFinder finder, Channel channel, RobustCwListener& listener,
                  RobustCwOptions options);

  // How the symbols and key states a reading gives reach the listener: all of them as they
  // happen; the symbols but not the key (the past read again); nothing (a reading that only
  // teaches the levels or tries a speed).
  enum class Delivery { Live, Quiet, Discard };

  void onWorking(std::span<const float> working);
  // Keeps the digital silence at the start of `working`, if the first sound has not come yet,
  // and returns the rest.
  std::span<const float> skipLeadingSilence(std::span<const float> working);
  // Whether the working samples kept since the first sound hold a clean signal's gap.
  bool heardCleanGap() const;
  // Keeps working samples for a late lock, and feeds them to the channel once tuned.
  void keep(std::span<const float> working);
  void onSpectrum();
  // Feeds the channel a frame's worth at most at a time, so that a retune after a frame takes
  // effect from the next one on.
  void feedChannel(std::span<const float> working, Delivery delivery);
  void onFrame(std::complex<float> z, Delivery delivery);
  void lock(double hz, std::int64_t fromWorking, bool forgetTiming);
  void carryOut(const Acquisition::Command& command);
  static TurnWatch::Settings TurnSettings(const ToneFinder& finder, double frameRate);
  void watchForTurn();
  void carryOut(const TurnWatch::Command& command);
  // After a pause the same pitch keys again: whether a fresh reading learns a speed that fits
  // the keying since the pause much better, and if so, reading it again with that speed; or
  // whether there are too few marks since the pause to tell yet.
  enum class SpeedTrial { Turned, Kept, TooFew };
  SpeedTrial turnToNewSpeed(std::int64_t pauseStart);
  // Tries the new speed again while a slow answer's marks come in; true while it waits.
  bool awaitNewSpeed();
  // Runs the live reading over the frame history.
  void readHistory(Delivery delivery);
  void readWithLearntSpeed();
  std::int64_t confirmSpeed();
  void readAgainCoherently();
  void trackFrequency();
  void deliver(Delivery delivery);
  void pass(const DecodedSymbol& symbol);
  void write(std::span<const DecodedSymbol> symbols);
  void release(OutputGate::Reason reason);
  void stopHolding();
  // The frame from which a reading again starts so as not to write the written text twice;
  // the lowest frame before any.
  std::int64_t lastWrittenFrame() const;
  double searchLow() const;
  double searchHigh() const;

  RobustCwListener& listener_;
  RobustCwOptions options_;
  FrontEnd front_;
  ToneFinder finder_;
  Channel channel_;
  TimeBase time_;
  Acquisition acquisition_;
  TurnWatch turns_;
  MorseTrie trie_;
  Reading reading_;
  Reading trial_;  // a second speed hypothesis after a pause
  FrameHistory frames_;
  KeyingOffset keyingOffset_;  // of keying heard through the channel in a pause
  OutputGate gate_;
  Ring<float> working_;            // the last seconds at the working rate, for a late lock
  std::int64_t workingCount_ = 0;  // working samples since the start
  std::int64_t soundFrom_ = -1;    // the first working sample not digital silence, or -1
  std::vector<float> workingOut_;  // the front end's output for it
  std::vector<float> replay_;      // a frame's worth of working samples from the ring
  std::vector<std::complex<float>> frameOut_;
  int channelFill_ = 0;  // working samples into the channel's next frame

  std::int64_t samples_ = 0;
  double tunedHz_ = 0;
  std::int64_t speedTrialFrom_ = -1;  // the pause whose new speed waits for marks, or -1
  std::int64_t nextSpeedTrial_ = 0;
  std::int64_t textStart_ = 0;  // the frame from which the reading with the learnt speed writes
  double limitCentre_ = 0, limitHalfWidth_ = 0, limitReach_ = 0;
  std::int64_t lastWrittenSample_ = 0;
  double reportedPitch_ = 0;
  double reportedSpeed_ = 0;
  bool reportedDown_ = false;
};

}  // namespace sv::robust
