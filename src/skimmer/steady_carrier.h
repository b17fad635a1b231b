// A steady carrier beside a station in a channel's audio: a birdie or an unkeyed carrier that
// the channel's filters pass with the station. Looked for in the channel's first seconds, over
// a fine spectrum around the station but not on it: a line far above the noise whose level
// holds from one part of the seconds to the next, which a keyed tone's does not.
#pragma once

#include <complex>
#include <optional>
#include <span>

namespace sv::skimmer {

// Half the complex amplitude of a line at `hz` in audio at `rate`, at the audio's first sample.
std::complex<double> LinePhasor(std::span<const float> audio, double rate, double hz);

// The frequency of a steady carrier in the last seconds of audio at `rate` with the station at
// `stationHz`, between `nearestHz` and `farthestHz` from the station on either side, if there
// is one. Allocates nothing.
std::optional<double> FindSteadyCarrier(std::span<const float> audio, double rate, double stationHz,
                                        double nearestHz, double farthestHz);

}  // namespace sv::skimmer
