// The keyed tone's phase, followed from mark to mark. A transmitter's oscillator runs on while
// the key is up, so each mark starts at the phase the last one would have reached; knowing it
// halves the noise a mark is judged against, since only the noise in the tone's phase counts.
// A second-order phase-locked loop on the matched filter's output follows the phase and what
// is left of the frequency offset, steered by the frames that hold a mark. How sure the phase
// is comes from how well it predicts the marks: a transmitter whose oscillator is keyed with
// the tone starts each mark at a new phase, and is then judged as before, by power alone.
#pragma once

#include <complex>
#include <vector>

namespace sv::robust {

class CarrierPhase {
 public:
  CarrierPhase(double framesPerSecond, int longestSum);
  void reset();
  // The matched sum covers this many frames: the phase it is judged against comes from the
  // sums before it, which share none of its noise.
  void setSumLength(int frames);

  // What is known of the phase of the next matched sum: a phasor pointing at it, as long as
  // the phase's concentration (0 when nothing is known, large when it is sure).
  std::complex<double> prior() const;
  // The matched sum just weighed, the probability that it holds a mark, its amplitude and
  // the noise power of a sum; moves the phase on by a frame.
  void follow(std::complex<double> sum, double markProbability, double amplitude, double noise);
  // The loop holds the phase well enough for its frequency to tune by.
  bool locked() const { return concentration_ >= kLockedConcentration; }
  // The sure marks have measured the fit for long enough; and it shows that the phase does
  // not hold from one matched sum to the next: a path whose Doppler spread turns it within a
  // mark, or an oscillator that starts each mark afresh.
  bool fitMeasured() const { return fitWeight_ >= kFitMeasured; }
  bool phaseWanders() const { return fitMeasured() && fit_ < kWanders * fitWeight_; }
  // What is left of the tone's offset from the mixer, in hertz, as the loop follows it.
  double offsetHz() const;
  // The mixer moved by this many hertz: the loop's frequency moves with it.
  void retune(double hz);
  // Turns the loop around in time, to follow the sums from here backwards (and, once they have
  // been followed back, forwards again): the oscillator runs on through the gaps either way.
  void reverse();

 private:
  double predicted() const;

  static constexpr double kLockedConcentration = 10;
  static constexpr double kFitMeasured = 0.7;
  // The mean cosine of the predicted phase's error (the fit as far as it has filled) below
  // which the phase is taken not to hold: a concentration of about a half.
  static constexpr double kWanders = 0.25;

  double phaseGain_, stepGain_;
  double framesPerSecond_;
  std::vector<double> phases_;  // the loop's phase at the last frames, by frame
  std::size_t pos_ = 0;
  int lag_ = 1;
  double phase_ = 0;  // radians
  double step_ = 0;   // radians per frame
  double fit_ = 0;    // mean cosine of the predicted phase's error over recent marks
  double concentration_ = 0;
  double fitWeight_ = 0;  // how far the fit has filled since the reset: what it would be of 1
};

}  // namespace sv::robust
