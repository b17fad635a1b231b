// Which hearings of a station become a spot. A skimmer hears a running station's call every few
// seconds; a logger wants it once, and again only when it may have moved on. So the same call
// within 0.2 kHz of where it was last spotted is spotted again only after the re-spot time (10
// minutes unless set), or at once the first time it is heard calling CQ after a spot without CQ:
// a station that starts calling is news for whoever is looking for a QSO.
#pragma once

#include <string>
#include <vector>

namespace sv {

class RespotFilter {
 public:
  explicit RespotFilter(double respotSeconds = 600) : respotSeconds_(respotSeconds) {}

  // True when a hearing of `call` at `khz` at time `seconds` is to be spotted; it is then
  // remembered as the station's last spot.
  bool admit(const std::string& call, double khz, bool callingCq, double seconds);
  void reset() { spots_.clear(); }

 private:
  struct LastSpot {
    std::string call;
    double khz;
    double seconds;
    bool cq;
  };
  double respotSeconds_;
  std::vector<LastSpot> spots_;
};

}  // namespace sv
