#include "robust_cw/front_end.h"

#include <soxr.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "robust_cw/sample_rates.h"

namespace sv::robust {
namespace {

// The resampler is fed at most this many samples a call, so that its buffers, sized at the
// start of a stream, never need to grow.
constexpr std::size_t kChunk = 1024;
// Its buffers grow over about the first third of a second of input (measured with every C
// allocation counted); a second of silence at the start of a stream, and no less than this
// many chunks, leaves them at their size.
constexpr std::size_t kPrimingChunks = 32;
// Most working samples the resampler lets out beyond what its input stands for, per working
// sample per input sample (measured: under 1000 at every pair of rates).
constexpr std::size_t kHeldBack = 2048;

// A NaN or an infinity (a damaged file) would ring through the filter for ever: such samples
// count as silence.
float Finite(float x) {
  return std::isfinite(x) ? x : 0.0f;
}

}  // namespace

void FrontEnd::Deleter::operator()(soxr* resampler) const {
  soxr_delete(resampler);
}

Built<FrontEnd> FrontEnd::Make(int inputRate, int workingRate, double passHz) {
  if (!SampleRateInRange(inputRate))
    return Built<FrontEnd>::failure("sample rate must be between 4000 and 384000 Hz");
  if (!SampleRateInRange(workingRate))
    return Built<FrontEnd>::failure("working rate must be between 4000 and 384000 Hz");
  const double lowerRate = std::min(inputRate, workingRate);
  if (passHz == 0) passHz = 0.4 * lowerRate;
  if (!(passHz > 0 && passHz <= 0.45 * lowerRate))
    return Built<FrontEnd>::failure("pass band must end between 0 and 0.45 of the sample rate");
  FrontEnd frontEnd(inputRate, workingRate, passHz);
  if (!frontEnd.open()) return Built<FrontEnd>::failure("the resampler could not be set up");
  return frontEnd;
}

FrontEnd::FrontEnd(int inputRate, int workingRate, double passHz)
    : inputRate_(inputRate), workingRate_(workingRate), passHz_(passHz) {}

bool FrontEnd::open() {
  if (inputRate_ == workingRate_) return true;
  const double nyquist = std::min(inputRate_, workingRate_) / 2.0;
  soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, SOXR_LINEAR_PHASE);
  quality.passband_end = passHz_ / nyquist;
  // Aliases of what lies between the Nyquist frequency and the stop band fold back above
  // passHz, out of the way: the wider transition makes a shorter filter that holds less back.
  quality.stopband_begin = (2 * nyquist - passHz_) / nyquist;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  resampler_.reset(soxr_create(inputRate_, workingRate_, 1, &error, &io, &quality, &runtime));
  if (error || !resampler_) return false;
  const std::size_t ratio = (workingRate_ + inputRate_ - 1) / inputRate_;
  heldBack_ = kHeldBack * ratio;
  scratch_.assign(outputCapacity(kChunk), 0.0f);
  startStream();
  return true;
}

// Silence through the resampler: up to the next whole number of the rates' common periods,
// then a second and more. The filter then holds nothing of what came before, and the next
// input sample falls on a working sample, the first of the new stream; everything before it
// is dropped. The first second also lets the resampler's buffers grow to the size they keep
// (its first calls allocate), so that later calls allocate nothing.
void FrontEnd::startStream() {
  const auto period = static_cast<std::uint64_t>(inputRate_ / std::gcd(inputRate_, workingRate_));
  const std::uint64_t least =
      std::max<std::uint64_t>(kPrimingChunks * kChunk, static_cast<std::uint64_t>(inputRate_));
  const std::uint64_t end = (fed_ + least + period - 1) / period * period;
  const float silence[kChunk] = {};
  while (fed_ < end) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, end - fed_));
    std::size_t done = 0, made = 0;
    soxr_process(resampler_.get(), silence, n, &done, scratch_.data(), scratch_.size(), &made);
    fed_ += n;
    produced_ += made;
  }
  streamStart_ = end * static_cast<std::uint64_t>(workingRate_) / inputRate_;
}

std::size_t FrontEnd::outputCapacity(std::size_t inputCount) const {
  const auto made = (static_cast<std::uint64_t>(inputCount) * workingRate_ + inputRate_ - 1) /
                    static_cast<std::uint64_t>(inputRate_);
  return static_cast<std::size_t>(made) + heldBack_;
}

std::size_t FrontEnd::process(std::span<const float> in, std::span<float> out) {
  assert(out.size() >= outputCapacity(in.size()));
  inputSoFar_ += in.size();
  if (!resampler_) {
    std::transform(in.begin(), in.end(), out.begin(), Finite);
    return in.size();
  }
  float chunk[kChunk];
  std::size_t written = 0;
  for (std::size_t pos = 0; pos < in.size(); pos += kChunk) {
    const std::size_t n = std::min(kChunk, in.size() - pos);
    std::transform(in.begin() + pos, in.begin() + pos + n, chunk, Finite);
    written += convert({chunk, n}, out.subspan(written));
  }
  return written;
}

// Returns the working samples of the stream written to `out`; those of the silence before it
// are dropped.
std::size_t FrontEnd::convert(std::span<const float> chunk, std::span<float> out) {
  std::size_t done = 0, made = 0;
  soxr_process(resampler_.get(), chunk.data(), chunk.size(), &done, out.data(), out.size(), &made);
  assert(done == chunk.size());
  fed_ += done;
  const auto dropped = static_cast<std::size_t>(
      std::min<std::uint64_t>(made, streamStart_ - std::min(streamStart_, produced_)));
  produced_ += made;
  std::copy(out.begin() + dropped, out.begin() + made, out.begin());
  return made - dropped;
}

std::size_t FrontEnd::flush(std::span<float> out) {
  std::size_t written = 0;
  if (resampler_) {
    // Silence after the end brings out what the resampler holds, up to the last working
    // sample that falls within the input.
    const std::uint64_t due =
        streamStart_ + (static_cast<std::uint64_t>(inputSoFar_) * workingRate_ + inputRate_ - 1) /
                           static_cast<std::uint64_t>(inputRate_);
    const float silence[kChunk] = {};
    while (produced_ < due) {
      const std::uint64_t before = std::max(produced_, streamStart_);
      const std::size_t made = convert(silence, scratch_);
      const auto keep = static_cast<std::size_t>(
          std::min<std::uint64_t>({made, due - std::min(due, before), out.size() - written}));
      std::copy(scratch_.begin(), scratch_.begin() + keep, out.begin() + written);
      written += keep;
    }
  }
  reset();
  return written;
}

void FrontEnd::reset() {
  inputSoFar_ = 0;
  if (resampler_) startStream();
}

}  // namespace sv::robust
