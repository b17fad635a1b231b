// Heard calls into spots: the RF frequency from the dial, the CQ or DE mark, the re-spot rule.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "spots/heard_call.h"
#include "spots/respot_filter.h"
#include "spots/rig_reading.h"
#include "spots/spot_line.h"

namespace sv {

class SpotMaker {
 public:
  explicit SpotMaker(double respotMinutes = 10) : filter_(respotMinutes * 60) {}

  // The spot for `heard` with the dial as it is now, or nullopt when the dial's mode gives no RF
  // frequency or the station was spotted there lately.
  std::optional<Spot> make(const HeardCall& heard, const DialReading& dial, double cwPitchHz,
                           const std::string& spotter, int minuteOfDay);
  void reset() { filter_.reset(); }

 private:
  RespotFilter filter_;
};

// What `sonavista --skim FILE --format spots` needs beyond the skimmer's own options.
struct SkimSpotOptions {
  double dialKhz = 0;
  RigMode mode = RigMode::CW;
  double cwPitchHz = 600;
  std::string ownCall = "NOCALL";
  int startMinute = 0;  // the recording's start, UTC minute of the day
  bool operator==(const SkimSpotOptions&) const = default;
};

// The spot lines the server would have sent for these heard calls (in the order heard), each
// timed by the recording: its start plus the call's sample time.
std::vector<std::string> SkimSpotLines(const std::vector<HeardCall>& heard,
                                       const SkimSpotOptions& options);

}  // namespace sv
