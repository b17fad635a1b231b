// A clock that moves only when told to: the tests and the headless decoder step it along the
// audio's sample time.
#pragma once

#include <cstdint>

#include "core/ports.h"

namespace sv {

class SimulatedClock : public Clock {
 public:
  // Milliseconds since the start of the simulation.
  void set(int64_t ms) { ms_ = ms; }
  void advance(int64_t ms) { ms_ += ms; }
  int64_t ms() const { return ms_; }

  // The time of day at the current instant; from here it advances with the clock.
  void setSecondsSinceMidnight(double seconds);

  // The current millisecond as the system tick counter shows it: 32 bits that wrap, read signed.
  int32_t tickCount() override;
  // Starts at midnight (0) unless set; wraps at 86400.
  double secondsSinceMidnight() override;

 private:
  int64_t ms_ = 0;
  double midnightOffsetSeconds_ = 0;  // time of day at ms 0
};

}  // namespace sv
