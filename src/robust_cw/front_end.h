// The front end: audio at any rate from 4000 to 384000 Hz to the one working rate the pieces
// after it are built for. libsoxr does the resampling: its linear-phase filter keeps a keyed
// tone's edges in shape, and it drops its own filter delay, so working sample k is input time
// k x inputRate / workingRate exactly. It does hold samples back (tens of milliseconds) until
// enough input has come for its next block; flush() lets them out at the end of a recording.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "robust_cw/built.h"

struct soxr;

namespace sv::robust {

class FrontEnd {
 public:
  // `passHz`: the highest frequency kept flat; 0 keeps 0.4 of the lower rate. Whatever lies
  // above the lower rate less passHz is rejected, so aliases land only above passHz. At equal
  // rates the samples pass through unchanged.
  static Built<FrontEnd> Make(int inputRate, int workingRate, double passHz = 0);

  int inputRate() const { return inputRate_; }
  int workingRate() const { return workingRate_; }
  double passHz() const { return passHz_; }
  // Room `out` needs for one call of process() with `inputCount` samples.
  std::size_t outputCapacity(std::size_t inputCount) const;
  // Samples in [-1, 1] at the input rate in, working samples out; returns how many were
  // written to `out`. Allocates nothing.
  std::size_t process(std::span<const float> in, std::span<float> out);
  // The input has ended: writes the working samples still held back (at most
  // outputCapacity(0)) and starts afresh, as after reset(). Allocates nothing.
  std::size_t flush(std::span<float> out);
  // Forgets the signal; the next input is time zero. Allocates nothing, but runs a second of
  // silence through the resampler to clear it.
  void reset();
  // Delay of a working sample behind the input time it stands for, in input samples: none,
  // since the filter's own delay is taken off.
  double delay() const { return 0; }

 private:
  struct Deleter {
    void operator()(soxr* resampler) const;
  };
  FrontEnd(int inputRate, int workingRate, double passHz);
  bool open();
  void startStream();
  std::size_t convert(std::span<const float> chunk, std::span<float> out);

  int inputRate_;
  int workingRate_;
  double passHz_;
  std::unique_ptr<soxr, Deleter> resampler_;  // null when the rates are equal
  std::size_t heldBack_ = 0;       // most working samples one call may let out beyond its input's
  std::uint64_t fed_ = 0;          // samples given to the resampler, silence included
  std::uint64_t produced_ = 0;     // working samples it has let out
  std::uint64_t streamStart_ = 0;  // the one that stands for the stream's first input sample
  std::size_t inputSoFar_ = 0;     // since the stream started
  std::vector<float> scratch_;     // where the silence's working samples go
};

}  // namespace sv::robust
