// What `sonavista --skim FILE --format spots` takes beyond the skimmer's own options:
//   --dial KHZ  --mode cw|cwr|usb|lsb  --cw-pitch HZ  --own-call CALL  --start HHMM
// The command line's table reads the numbers and the mode; FinishSkimSpotRequest checks the
// rest once every argument is read.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "spots/heard_call.h"
#include "spots/spot_maker.h"

namespace sv {

struct SkimSpotRequest {
  SkimSpotOptions options;  // the dial, mode and CW pitch as read
  std::string ownCall;      // --own-call as given
  std::string start;        // --start as given
  bool dialGiven = false;
  bool anyGiven = false;  // any of the five options
  bool operator==(const SkimSpotRequest&) const = default;
};

// "" when the options fit, with the spotter's call and the start taken into `options`; else the
// reason in one line. --format spots needs --dial, and the five go with it only.
std::string FinishSkimSpotRequest(SkimSpotRequest& request, bool formatIsSpots);

// Prints the spot lines for the heard calls, one a line.
void PrintSkimSpots(const std::vector<HeardCall>& heard, const SkimSpotOptions& options,
                    std::ostream& out);

}  // namespace sv
