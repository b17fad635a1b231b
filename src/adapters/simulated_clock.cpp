#include "adapters/simulated_clock.h"

#include <cmath>

namespace sv {

namespace {
constexpr double kSecondsPerDay = 86400;

double WrapDay(double seconds) {
  const double wrapped = std::fmod(seconds, kSecondsPerDay);
  return wrapped < 0 ? wrapped + kSecondsPerDay : wrapped;
}
}  // namespace

void SimulatedClock::setSecondsSinceMidnight(double seconds) {
  midnightOffsetSeconds_ = WrapDay(seconds - static_cast<double>(ms_) / 1000.0);
}

int32_t SimulatedClock::tickCount() {
  // Modular conversion: the counter wraps after 2^32 ms and turns negative half way.
  return static_cast<int32_t>(static_cast<uint32_t>(ms_));
}

double SimulatedClock::secondsSinceMidnight() {
  return WrapDay(midnightOffsetSeconds_ + static_cast<double>(ms_) / 1000.0);
}

}  // namespace sv
