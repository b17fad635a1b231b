/*
 * Turns a heard call into a spot in two steps: work out its RF frequency, then ask the re-spot
 * filter whether to let it through. The batch function runs a list of calls through one maker with
 * a fixed dial and formats those that pass.
 */
#include "spots/spot_maker.h"

#include <algorithm>
#include <cmath>

namespace sv {

std::optional<Spot> SpotMaker::make(const HeardCall& heard, const DialReading& dial,
                                    double cwPitchHz, const std::string& spotter, int minuteOfDay) {
  const std::optional<double> hz = RfFrequencyHz(dial, heard.pitchHz, cwPitchHz);
  if (!hz || *hz <= 0 || heard.call.empty()) return std::nullopt;
  const bool cq = heard.context == CallContext::AfterCq;
  // Asked last, so a call without a usable frequency or text never reaches the filter.
  if (!filter_.admit(heard.call, *hz / 1000, cq, heard.seconds)) return std::nullopt;
  Spot spot;
  spot.spotter = spotter;
  spot.khz = *hz / 1000;
  spot.call = heard.call;
  spot.snrDb = static_cast<int>(std::lround(heard.snrDb));
  spot.wpm = static_cast<int>(std::lround(heard.wpm));
  spot.mark = cq                                      ? SpotMark::Cq
              : heard.context == CallContext::AfterDe ? SpotMark::De
                                                      : SpotMark::None;
  spot.minuteOfDay = minuteOfDay;
  return spot;
}

std::vector<std::string> SkimSpotLines(const std::vector<HeardCall>& heard,
                                       const SkimSpotOptions& options) {
  // One maker serves the whole list, so the re-spot rule spans the recording.
  SpotMaker maker;
  const DialReading dial{options.dialKhz * 1000, options.mode, std::nullopt};
  std::vector<std::string> lines;
  for (const HeardCall& call : heard) {
    // Whole minutes are added and wrapped at midnight: start 1439 and a call at 125 s give 1441,
    // so minute 1. Negative times count as 0.
    const int minute =
        (options.startMinute + static_cast<int>(std::floor(std::max(call.seconds, 0.0) / 60))) %
        1440;
    if (const auto spot = maker.make(call, dial, options.cwPitchHz, options.ownCall, minute))
      lines.push_back(SpotLine(*spot, SpotDialect::Cluster));
  }
  return lines;
}

}  // namespace sv
