#pragma once

#include <array>

namespace cwgen {

// What a receiver does to the audio before it reaches the sound card: its IF filter shapes
// the noise (and passes the tone), and its AGC rides the gain on the strongest thing in the
// passband, signal or noise.
enum class ReceiverFilter {
  kNone,
  kSsb,  // 300 to 2700 Hz
  kCw,   // 500 Hz wide, centred on the pitch
};

struct AgcSettings {
  bool on = false;
  double attackMs = 2;   // time constant while the level rises
  double decayMs = 300;  // time constant while it falls, once the hang is over
  double hangMs = 100;   // how long the gain holds after the level dropped
};

// The filter's pass band for a tone at pitchHz: {low, high} in Hz.
std::array<double, 2> PassBand(ReceiverFilter filter, double pitchHz);

// One second-order section, transposed direct form II.
class Biquad {
 public:
  static Biquad LowPass(double cornerHz, double q, int sampleRate);
  static Biquad HighPass(double cornerHz, double q, int sampleRate);

  double Process(double x);

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double s1_ = 0, s2_ = 0;
};

// A band pass of two eighth-order Butterworth edges: 30 dB down at 1.5 times the upper edge,
// like the skirts of a receiver's crystal filter.
class IfFilter {
 public:
  IfFilter(ReceiverFilter filter, double pitchHz, int sampleRate);

  double Process(double x);

 private:
  bool on_;
  std::array<Biquad, 8> sections_;
};

// A peak-following AGC: the level rises with the attack time constant, holds for the hang
// time once the peaks drop, then decays. The output brings that level to targetPeak, with
// at most 60 dB of gain.
class Agc {
 public:
  Agc(const AgcSettings& settings, int sampleRate, double targetPeak);

  double Process(double x);

 private:
  bool on_;
  double attack_, decay_;
  int hangSamples_;
  int hangLeft_ = 0;
  double target_, floor_, level_;
};

}  // namespace cwgen
