#include "spots/respot_filter.h"

#include <algorithm>
#include <cmath>

namespace sv {

namespace {

constexpr double kSameFrequencyKhz = 0.2;
// The memory of spots is kept to the stations of the last re-spot time and bounded, so that a
// day's contest does not grow it without end.
constexpr size_t kMostRemembered = 4096;

}  // namespace

bool RespotFilter::admit(const std::string& call, double khz, bool callingCq, double seconds) {
  // A time before a spot's means the stream started again: its spots are of another session.
  std::erase_if(spots_, [&](const LastSpot& s) {
    return seconds - s.seconds >= respotSeconds_ || seconds < s.seconds;
  });
  const auto same = std::find_if(spots_.begin(), spots_.end(), [&](const LastSpot& s) {
    return s.call == call && std::fabs(s.khz - khz) <= kSameFrequencyKhz + 1e-9;
  });
  if (same != spots_.end()) {
    if (!callingCq || same->cq) return false;
    spots_.erase(same);
  }
  if (spots_.size() >= kMostRemembered) spots_.erase(spots_.begin());
  spots_.push_back({call, khz, seconds, callingCq});
  return true;
}

}  // namespace sv
