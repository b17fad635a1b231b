// The sample rates the pieces take, at the input and as the working rate.
#pragma once

namespace sv::robust {

constexpr int kLowestSampleRate = 4000;
constexpr int kHighestSampleRate = 384000;

constexpr bool SampleRateInRange(int rate) {
  return rate >= kLowestSampleRate && rate <= kHighestSampleRate;
}

}  // namespace sv::robust
