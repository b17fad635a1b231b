#include "app/skim_spot_options.h"

#include "spots/spot_config.h"

namespace sv {

namespace {

constexpr double kLowestDialKhz = 1, kHighestDialKhz = 10000000;
constexpr double kLowestPitchHz = 100, kHighestPitchHz = 3000;

std::optional<double> NumberIn(const std::string& text, double low, double high) {
  const std::optional<double> value = PlainNumber(text);
  if (!value || !(*value >= low && *value <= high)) return std::nullopt;
  return value;
}

// "1422" as minute 862 of the day.
std::optional<int> Hhmm(const std::string& text) {
  if (text.size() != 4) return std::nullopt;
  for (const char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  const int hours = (text[0] - '0') * 10 + (text[1] - '0');
  const int minutes = (text[2] - '0') * 10 + (text[3] - '0');
  if (hours > 23 || minutes > 59) return std::nullopt;
  return hours * 60 + minutes;
}

}  // namespace

std::optional<std::string> TakeSkimSpotOption(const std::vector<std::string>& args, size_t& i,
                                              SkimSpotRequest& request) {
  const std::string& name = args[i];
  if (name != "--dial" && name != "--mode" && name != "--cw-pitch" && name != "--own-call" &&
      name != "--start")
    return std::nullopt;
  if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return name + " needs a value";
  const std::string& value = args[++i];
  SkimSpotOptions& options = request.options;
  request.anyGiven = true;
  if (name == "--dial") {
    const auto khz = NumberIn(value, kLowestDialKhz, kHighestDialKhz);
    if (!khz) return "--dial takes the dial frequency in kHz, 1 to 10000000";
    options.dialKhz = *khz;
    request.dialGiven = true;
  } else if (name == "--mode") {
    const RigMode mode = value == "cw"    ? RigMode::CW
                         : value == "cwr" ? RigMode::CWR
                         : value == "usb" ? RigMode::USB
                         : value == "lsb" ? RigMode::LSB
                                          : RigMode::Other;
    if (mode == RigMode::Other) return "--mode takes cw, cwr, usb or lsb";
    options.mode = mode;
  } else if (name == "--cw-pitch") {
    const auto hz = NumberIn(value, kLowestPitchHz, kHighestPitchHz);
    if (!hz) return "--cw-pitch takes the rig's CW pitch in Hz, 100 to 3000";
    options.cwPitchHz = *hz;
  } else if (name == "--own-call") {
    const auto call = SpotterCall(value);
    if (!call) return "--own-call takes a call sign: letters, digits and /, at most 12";
    options.ownCall = *call;
  } else {
    const auto minute = Hhmm(value);
    if (!minute) return "--start takes the recording's start in UTC as HHMM, 0000 to 2359";
    options.startMinute = *minute;
  }
  return std::string();
}

std::string CheckSkimSpotOptions(const SkimSpotRequest& request, bool formatIsSpots) {
  if (formatIsSpots && !request.dialGiven)
    return "--format spots needs --dial KHZ, the receiver's dial frequency";
  if (!formatIsSpots && request.anyGiven)
    return "--dial, --mode, --cw-pitch, --own-call and --start go with --format spots only";
  return {};
}

std::string SkimSpotUsage() {
  return "  --dial KHZ         with --format spots: the receiver's dial frequency in kHz\n"
         "  --mode MODE        its mode: cw (the default), cwr, usb or lsb\n"
         "  --cw-pitch HZ      the rig's CW pitch, 100 to 3000 (600)\n"
         "  --own-call CALL    the spotter's call in the spot lines (NOCALL)\n"
         "  --start HHMM       the recording's start in UTC (0000)\n";
}

void PrintSkimSpots(const std::vector<HeardCall>& heard, const SkimSpotOptions& options,
                    std::ostream& out) {
  for (const std::string& line : SkimSpotLines(heard, options)) out << line << "\n";
}

}  // namespace sv
