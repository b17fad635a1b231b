// Complex samples through a low-pass with real taps, keeping every factor-th output.
//
// Output k is the sum over the taps of taps[m] x in[k x factor - m], added up from the oldest
// sample to the newest in single precision, as liquid-dsp's decimator adds it (the channel's
// stages were first built on it). But where that waits for a whole window to run one long chain
// of additions, this keeps a running sum for every output whose window has begun and adds each
// sample to all of them as it comes: the same additions in the same order, so the same bits,
// and the sums are independent of each other, so they run side by side in vector registers.
// A channel takes one frame at a time, one output of its last stage per call, where only this
// form has sums to run side by side.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace sv::robust {

class FirDecimator {
 public:
  FirDecimator(int factor, const std::vector<float>& taps);
  int factor() const { return factor_; }
  std::size_t length() const { return length_; }
  // Delay in input samples.
  double delay() const { return (static_cast<double>(length_) - 1) / 2; }
  // factor() x outputs samples in, `outputs` out. Output k is taken as input k x factor
  // comes in (the first of its group), so that is its newest input. Allocates nothing.
  void process(const std::complex<float>* in, std::size_t outputs, std::complex<float>* out);
  // As if zeros only had come in.
  void reset();

 private:
  void add(const std::complex<float>* x, int toGo);

  int factor_;
  std::size_t length_;
  std::size_t open_;  // outputs whose window has begun, the next one to be taken first
  // For each count of samples still to come before the next output is taken, the tap that
  // weighs the sample coming in for each open output, each tap twice (real, imaginary).
  std::vector<std::vector<float>> weights_;
  // The open outputs' running sums, real and imaginary part side by side, from first_ on; they
  // slide up one output at a time and move back to the start once the room behind them is full.
  std::vector<float> sums_;
  std::size_t first_ = 0;
};

}  // namespace sv::robust
