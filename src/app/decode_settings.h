// The decode-mode controls a headless run sets before it decodes, as an operator would set them
// once "Decode CW" has settled: each goes through its control, so its handler runs exactly as a
// click or a drag would.
#pragma once

#include <optional>

namespace sv {

class SpecDisplay;

// The passband centre is 0.75 x CenterF, and CenterF spans 200..3000 Hz in decode mode (a lower
// tuning value still shows 100..200 Hz), so a lock can hold a tone from 150 to 2250 Hz.
constexpr double kLowestLockHz = 150;
constexpr double kHighestLockHz = 2250;
// Below a speed figure of 5 the detector restarts the estimate and drops a speed lock.
constexpr double kSlowestLockWpm = 5;
constexpr double kFastestLockWpm = 50;

struct FrequencyLock {
  double hz = 0;        // tone at the centre of the detector passband
  bool narrow = false;  // narrow lock: the detector latches one bin
  bool operator==(const FrequencyLock&) const = default;
};

// Unset values leave the control as decode mode puts it.
struct DecodeSettings {
  std::optional<int> space;      // the "S p a c e" slider
  std::optional<int> threshold;  // the red threshold line, plot y units
  bool agc = false;
  std::optional<FrequencyLock> lockFreq;
  bool filter = false;
  std::optional<double> lockSpeedWpm;
  bool separate = false;  // the "Seperate" box checked
  bool noGather = false;  // the "Gather" box unchecked
  bool operator==(const DecodeSettings&) const = default;
};

// Sets the controls in `settings` on a window in decode mode. The speed has no control of its
// own (the arrows step it by 10 %): it is set as a re-seed from a dash of that speed would set
// it (for the robust decoder, as the arrows set it), then locked with "Lock Speed".
void ApplyDecodeSettings(SpecDisplay& display, const DecodeSettings& settings);

}  // namespace sv
