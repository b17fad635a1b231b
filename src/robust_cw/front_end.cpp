#include "robust_cw/front_end.h"

#include <soxr.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace sv::robust {
namespace {

constexpr int kLowestRate = 4000;
constexpr int kHighestRate = 384000;
// The resampler is fed at most this many samples a call, so that its buffers, sized while it
// is primed, never need to grow.
constexpr std::size_t kChunk = 1024;
// Most working samples the resampler lets out beyond what its input stands for, per working
// sample per input sample (measured: under 1000 at every pair of rates).
constexpr std::size_t kHeldBack = 2048;

bool RateInRange(int rate) {
  return rate >= kLowestRate && rate <= kHighestRate;
}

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
  if (!RateInRange(inputRate))
    return Built<FrontEnd>::failure("sample rate must be between 4000 and 384000 Hz");
  if (!RateInRange(workingRate))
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
  prime();
  return true;
}

// Silence through the resampler until its buffers have the size they keep: its first calls
// allocate. The silence lasts a whole number of the rates' common periods, so that it stands
// for a whole number of working samples, which are then dropped.
void FrontEnd::prime() {
  const std::size_t period = inputRate_ / std::gcd(inputRate_, workingRate_);
  const std::size_t count = (3 * kChunk + period - 1) / period * period;
  toDiscard_ = count / period * (workingRate_ / std::gcd(inputRate_, workingRate_));
  const float silence[kChunk] = {};
  for (std::size_t fed = 0; fed < count; fed += kChunk) {
    const std::size_t n = std::min(kChunk, count - fed);
    std::size_t done = 0, made = 0;
    soxr_process(resampler_.get(), silence, n, &done, scratch_.data(), scratch_.size(), &made);
    toDiscard_ -= std::min(toDiscard_, made);
  }
  inputSoFar_ = 0;
  outputSoFar_ = 0;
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
    outputSoFar_ += in.size();
    return in.size();
  }
  const std::size_t written = convert(in, out);
  outputSoFar_ += written;
  return written;
}

std::size_t FrontEnd::convert(std::span<const float> in, std::span<float> out) {
  float chunk[kChunk];
  std::size_t written = 0;
  for (std::size_t pos = 0; pos < in.size(); pos += kChunk) {
    const std::size_t n = std::min(kChunk, in.size() - pos);
    std::transform(in.begin() + pos, in.begin() + pos + n, chunk, Finite);
    std::size_t done = 0, made = 0;
    soxr_process(resampler_.get(), chunk, n, &done, out.data() + written, out.size() - written,
                 &made);
    assert(done == n);
    // The working samples of the priming silence come first and are dropped.
    const std::size_t dropped = std::min(toDiscard_, made);
    toDiscard_ -= dropped;
    std::copy(out.begin() + written + dropped, out.begin() + written + made, out.begin() + written);
    written += made - dropped;
  }
  return written;
}

std::size_t FrontEnd::flush(std::span<float> out) {
  const auto due = static_cast<std::size_t>(static_cast<std::uint64_t>(inputSoFar_) * workingRate_ /
                                            static_cast<std::uint64_t>(inputRate_));
  std::size_t written = 0;
  if (resampler_) {
    // Silence after the end brings out what the resampler holds; what it stands for ends with
    // the input's last working sample.
    const float silence[kChunk] = {};
    while (outputSoFar_ < due) {
      const std::size_t made = convert(silence, scratch_);
      const std::size_t keep = std::min({made, due - outputSoFar_, out.size() - written});
      std::copy(scratch_.begin(), scratch_.begin() + keep, out.begin() + written);
      written += keep;
      outputSoFar_ += made;
    }
  }
  reset();
  return written;
}

void FrontEnd::reset() {
  inputSoFar_ = 0;
  outputSoFar_ = 0;
  if (!resampler_) return;
  soxr_clear(resampler_.get());
  prime();
}

}  // namespace sv::robust
