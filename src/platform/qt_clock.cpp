#include "platform/qt_clock.h"

#include <QTime>
#include <chrono>

namespace sv {

int32_t QtClock::tickCount() {
  // Milliseconds of the monotonic clock, wrapping like a 32-bit tick counter.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

double QtClock::secondsSinceMidnight() {
  return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

}  // namespace sv
