/*
 * Maps the rig's mode names to modes and turns an audio pitch into an RF frequency by the mode's
 * rule.
 */
#include "spots/rig_reading.h"

namespace sv {

RigMode RigModeFromName(std::string_view name) {
  if (name == "CW") return RigMode::CW;
  if (name == "CWR") return RigMode::CWR;
  if (name == "USB" || name == "PKTUSB") return RigMode::USB;
  if (name == "LSB" || name == "PKTLSB") return RigMode::LSB;
  return RigMode::Other;
}

std::string_view RigModeName(RigMode mode) {
  switch (mode) {
    case RigMode::CW:
      return "CW";
    case RigMode::CWR:
      return "CWR";
    case RigMode::USB:
      return "USB";
    case RigMode::LSB:
      return "LSB";
    case RigMode::Other:
      break;
  }
  return "other";
}

std::optional<double> RfFrequencyHz(const DialReading& dial, double pitchHz,
                                    double cwPitchSettingHz) {
  // A pitch reported by the rig wins over the user's setting.
  const double cwPitch = dial.cwPitchHz.value_or(cwPitchSettingHz);
  switch (dial.mode) {
    // With the dial at 14025000 Hz, a CW pitch of 600 and a station at 700, CW gives 14025100 and
    // CWR 14024900.
    case RigMode::CW:
      return dial.dialHz + (pitchHz - cwPitch);
    case RigMode::CWR:
      return dial.dialHz - (pitchHz - cwPitch);
    case RigMode::USB:
      return dial.dialHz + pitchHz;
    case RigMode::LSB:
      return dial.dialHz - pitchHz;
    case RigMode::Other:
      break;
  }
  return std::nullopt;
}

}  // namespace sv
