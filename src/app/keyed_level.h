// How loud the keyed tone of a recording is, measured as the detector sees it, and the gain that
// puts it where the detector's fixed threshold line expects a clean signal.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/ports.h"

namespace sv {

// What the level is measured with: the decode mode's block length and rate, and the band the
// detector can listen to.
struct LevelProbe {
  int fftSize = 0;
  uint32_t rate = 0;
  double lowHz = 0, highHz = 0;  // bins strictly between these count
};

// Plays `input` from its start until `finished` says it has ended, in blocks of the probe's
// length, and returns the 99th percentile over all blocks of the strongest bin of the band, in
// the spectrum's decibels (BinLevelDb of the same transform the decoder uses). Key-down fills
// more than 1 % of any real transmission, so this is the level of the tone while the key is down,
// not of a rare click. nullopt when the input does not play; the input is closed again.
std::optional<double> KeyDownLevelDb(WaveInput& input, const std::function<bool()>& finished,
                                     const LevelProbe& probe);

// How far above the threshold line key-down sits on a clean signal, in dB.
constexpr double kKeyDownAboveLineDb = 10;

// The gain (dB) that lifts `keyDownDb` to kKeyDownAboveLineDb above a line at `lineDb`, within
// +-limitDb; nullopt when the recording holds no tone at all.
std::optional<double> AutoGainDb(double keyDownDb, double lineDb, double limitDb);

}  // namespace sv
