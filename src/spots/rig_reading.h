// The receiver's dial as the rig reports it (or as the user typed it), and the rule that turns a
// station's audio pitch into its RF frequency.
#pragma once

#include <optional>
#include <string_view>

namespace sv {

// The receiver's modes a CW skimmer can work with; Other covers every mode the rule has no
// sense for (AM, FM, data modes).
enum class RigMode { CW, CWR, USB, LSB, Other };

// The mode for a Hamlib mode name ("CW", "CWR", "USB", "LSB", "PKTUSB" ...); the packet forms
// are the sideband modes with the data jack in use, so their audio maps the same way.
RigMode RigModeFromName(std::string_view name);
std::string_view RigModeName(RigMode mode);

struct DialReading {
  double dialHz = 0;
  RigMode mode = RigMode::CW;
  // The CW pitch the rig is set to, where it reports one; else the user's setting applies.
  std::optional<double> cwPitchHz;
};

// The RF frequency of a station heard at `pitchHz`:
//   CW:  dial + (pitch - CW pitch)   the rig puts a signal on the dial at the CW pitch
//   CWR: dial - (pitch - CW pitch)   the same with the beat note on the other side
//   USB: dial + pitch                the dial is the suppressed carrier
//   LSB: dial - pitch
// nullopt in any other mode, where the audio's pitch says nothing of the RF frequency.
std::optional<double> RfFrequencyHz(const DialReading& dial, double pitchHz,
                                    double cwPitchSettingHz);

}  // namespace sv
