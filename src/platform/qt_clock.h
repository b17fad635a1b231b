// The system's millisecond tick counter and time of day.
#pragma once

#include "core/ports.h"

namespace sv {

class QtClock : public Clock {
 public:
  int32_t tickCount() override;
  double secondsSinceMidnight() override;
};

}  // namespace sv
