/*
 * Linear conversions between the clocks: sampleOfFrame takes off the delay that setChannelDelay
 * last stored, and frameAfterSample adds it back.
 */
#include "robust_cw/time_base.h"

#include <algorithm>
#include <cmath>

namespace sv::robust {

TimeBase::TimeBase(double samplesPerWorking, int workingPerFrame, double frontDelay)
    : samplesPerWorking_(samplesPerWorking),
      workingPerFrame_(std::max(1, workingPerFrame)),
      frontDelay_(frontDelay) {
  // Until a filter's delay is given, only the front end's counts and nothing needs settling.
  setChannelDelay(0);
}

void TimeBase::setChannelDelay(double workingSamples) {
  delaySamples_ = frontDelay_ + workingSamples * samplesPerWorking_;
  // Rounded up to whole frames: a delay of 50 at 16 per frame gives 6.25, so 7.
  settleFrames_ = static_cast<int>(std::ceil(2 * workingSamples / workingPerFrame_));
}

std::int64_t TimeBase::workingOfSample(std::int64_t sample) const {
  return static_cast<std::int64_t>(std::floor(static_cast<double>(sample) / samplesPerWorking_));
}

std::int64_t TimeBase::sampleOfFrame(double frame, double sumDelay) const {
  const double s = frame * frameSamples() - delaySamples_ - sumDelay * frameSamples();
  // The earliest frames would fall before the input began, so they are held at sample 0.
  return std::max<std::int64_t>(0, static_cast<std::int64_t>(std::llround(s)));
}

std::int64_t TimeBase::frameAfterSample(std::int64_t sample, double sumDelay,
                                        double marginFrames) const {
  // Rounding down would name a frame that ends too early: 16.75 becomes 17.
  return static_cast<std::int64_t>(std::ceil(
      (static_cast<double>(sample) + delaySamples_) / frameSamples() + sumDelay + marginFrames));
}

}  // namespace sv::robust
