/*
 * Validates the spot options once parsing is done and writes the accepted call and start minute
 * into the request's options, the form in which the printing of spot lines takes them. Checking
 * stops at the first failure, so a bad start is reported with the call already stored.
 */
#include "app/skim_spot_options.h"

#include <optional>

#include "spots/spot_config.h"

namespace sv {

namespace {

// "1422" as minute 862 of the day.
std::optional<int> Hhmm(const std::string& text) {
  if (text.size() != 4) return std::nullopt;
  for (const char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  const int hours = (text[0] - '0') * 10 + (text[1] - '0');
  const int minutes = (text[2] - '0') * 10 + (text[3] - '0');
  // 2359 passes and gives 1439, the largest result; 2400 and 1260 are refused here.
  if (hours > 23 || minutes > 59) return std::nullopt;
  return hours * 60 + minutes;
}

}  // namespace

std::string FinishSkimSpotRequest(SkimSpotRequest& request, bool formatIsSpots) {
  if (!formatIsSpots) {
    if (request.anyGiven)
      return "--dial, --mode, --cw-pitch, --own-call and --start go with --format spots only";
    return {};
  }
  if (!request.dialGiven) return "--format spots needs --dial KHZ, the receiver's dial frequency";
  if (!request.ownCall.empty()) {
    const std::optional<std::string> call = SpotterCall(request.ownCall);
    if (!call) return "--own-call takes a call sign: letters, digits and /, at most 12";
    request.options.ownCall = *call;
  }
  // An empty start counts as not given, so startMinute keeps the value it had.
  if (!request.start.empty()) {
    const std::optional<int> minute = Hhmm(request.start);
    if (!minute) return "--start takes the recording's start in UTC as HHMM, 0000 to 2359";
    request.options.startMinute = *minute;
  }
  return {};
}

void PrintSkimSpots(const std::vector<HeardCall>& heard, const SkimSpotOptions& options,
                    std::ostream& out) {
  for (const std::string& line : SkimSpotLines(heard, options)) out << line << "\n";
}

}  // namespace sv
