// The options `sonavista --skim FILE ... --format spots` takes beyond the skimmer's own:
//   --dial KHZ  --mode cw|cwr|usb|lsb  --cw-pitch HZ  --own-call CALL  --start HHMM
// The skimmer's command-line parser hands each argument it does not know to TakeSkimSpotOption
// and, once all are read, asks CheckSkimSpotOptions whether they fit the chosen format.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "spots/heard_call.h"
#include "spots/spot_maker.h"

namespace sv {

struct SkimSpotRequest {
  SkimSpotOptions options;
  bool dialGiven = false;
  bool anyGiven = false;  // any of the five options
  bool operator==(const SkimSpotRequest&) const = default;
};

// Reads the option at args[i] (and its value at args[i + 1]) when it is one of the five: nullopt
// when it is not; else "" with `i` moved to the option's value, or the reason in one line.
// Numbers are plain decimals in the option's range; an argument starting with "--" is never a
// value.
std::optional<std::string> TakeSkimSpotOption(const std::vector<std::string>& args, size_t& i,
                                              SkimSpotRequest& request);

// "" when the options fit: --format spots needs --dial, and the five go with it only.
std::string CheckSkimSpotOptions(const SkimSpotRequest& request, bool formatIsSpots);

// The usage lines of the five options, each ended by a line end.
std::string SkimSpotUsage();

// Prints the spot lines for the heard calls, one a line.
void PrintSkimSpots(const std::vector<HeardCall>& heard, const SkimSpotOptions& options,
                    std::ostream& out);

}  // namespace sv
