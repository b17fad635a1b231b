// Decimating FIR low-pass filters and a mixer, the skimmer's: its front end that brings the
// audio down to a working rate and its channels that bring each tone down to baseband. Each
// computes only the outputs it keeps, and none allocates after construction.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace sv::robust {

// Taps of a linear-phase low-pass filter (windowed sinc, Blackman window: about 74 dB of
// stop-band rejection), `count` taps (odd), cutoff in cycles per sample, unity gain at DC.
std::vector<float> DesignLowPass(int count, double cutoff);

// The number of taps a Blackman-windowed low-pass needs for a transition band of
// `transition` cycles per sample, made odd.
int TapsForTransition(double transition);

// Dot product of the taps with the newest samples of a delay line, newest first.
float Convolve(const std::vector<float>& taps, const float* newestFirst);

// Real input, real output at 1/factor of the rate.
class RealDecimator {
 public:
  RealDecimator(int factor, std::vector<float> taps);
  // Pushes one sample; true when an output is ready in `out`.
  bool push(float x, float& out) {
    const std::size_t n = taps_.size();
    pos_ = pos_ == 0 ? n - 1 : pos_ - 1;
    line_[pos_] = x;
    line_[pos_ + n] = x;
    if (++phase_ < factor_) return false;
    phase_ = 0;
    out = Convolve(taps_, &line_[pos_]);
    return true;
  }
  void reset();
  // Delay of the filter in input samples.
  double delay() const { return (static_cast<double>(taps_.size()) - 1) / 2; }

 private:
  int factor_;
  std::vector<float> taps_;
  std::vector<float> line_;  // twice the taps: every sample stored at pos and pos + taps
  std::size_t pos_ = 0;
  int phase_ = 0;
};

// Complex input, complex output at 1/factor of the rate, real (low-pass) taps.
class ComplexDecimator {
 public:
  ComplexDecimator(int factor, std::vector<float> taps);
  bool push(std::complex<float> x, std::complex<float>& out) {
    const std::size_t n = taps_.size();
    pos_ = pos_ == 0 ? n - 1 : pos_ - 1;
    re_[pos_] = re_[pos_ + n] = x.real();
    im_[pos_] = im_[pos_ + n] = x.imag();
    if (++phase_ < factor_) return false;
    phase_ = 0;
    out = {Convolve(taps_, &re_[pos_]), Convolve(taps_, &im_[pos_])};
    return true;
  }
  void reset();
  double delay() const { return (static_cast<double>(taps_.size()) - 1) / 2; }

 private:
  int factor_;
  std::vector<float> taps_;
  std::vector<float> re_, im_;
  std::size_t pos_ = 0;
  int phase_ = 0;
};

// A numerically controlled oscillator that mixes a real signal down by its frequency.
class Mixer {
 public:
  explicit Mixer(double sampleRate) : sampleRate_(sampleRate) {}
  void setFrequency(double hz);
  double frequency() const { return hz_; }
  std::complex<float> mix(float x) {
    if (++sinceExact_ >= 512) resync();
    const std::complex<float> out{static_cast<float>(re_ * x), static_cast<float>(im_ * x)};
    // Written out: std::complex multiplication checks for infinities on every call. Both parts
    // of the phasor step together: a quadrature a sample ahead of the in-phase part would let
    // the tone's mirror in, and a mark's level would then swing with its phase.
    const double re = re_ * step_.real() - im_ * step_.imag();
    im_ = re_ * step_.imag() + im_ * step_.real();
    re_ = re;
    phase_ += radPerSample_;
    return out;
  }
  void reset();

 private:
  void resync();
  double sampleRate_;
  double hz_ = 0;
  double radPerSample_ = 0;
  double phase_ = 0;
  double re_ = 1, im_ = 0;  // the oscillator's phasor
  std::complex<double> step_{1, 0};
  int sinceExact_ = 0;
};

}  // namespace sv::robust
