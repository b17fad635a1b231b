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

// How far above the threshold line key-down is put, in dB. The mark ends only 0.26 dB below the
// line (at 1.03 x its plot y) and the noise rises with the tone, so the margin is a trade: at
// 3 dB and less the blocks a mark only partly fills miss the line even on a clean signal, at
// 9 dB and more the noise of a signal 10 dB above it in 500 Hz crosses it. 7 dB decoded clean
// clips without an error with both presets, and made the fewest errors at +10 dB SNR.
constexpr double kKeyDownAboveLineDb = 7;

// The gain (dB) that lifts `keyDownDb` to kKeyDownAboveLineDb above a line at `lineDb`, within
// +-limitDb; nullopt when the recording holds no tone at all.
std::optional<double> AutoGainDb(double keyDownDb, double lineDb, double limitDb);

}  // namespace sv
