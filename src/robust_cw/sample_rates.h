// The sample rates the pieces take, at the input and as the working rate.
#pragma once

namespace sv::robust {

constexpr int kLowestSampleRate = 8000;
constexpr int kHighestSampleRate = 192000;

constexpr bool SampleRateInRange(int rate) {
  return rate >= kLowestSampleRate && rate <= kHighestSampleRate;
}

}  // namespace sv::robust
