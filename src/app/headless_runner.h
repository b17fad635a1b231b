// The headless decoder: the window's logic with in-memory adapters, fed from a recording on a
// clock that follows the audio's sample time.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "app/decode_settings.h"
#include "core/ports.h"

namespace sv {

struct HeadlessSource {
  WaveInput& input;
  // Samples handed out in finished blocks so far, and whether the recording has ended.
  std::function<size_t()> samplesServed;
  std::function<bool()> finished;
  // Length of the recording in seconds, for the progress bar.
  double durationSeconds = 0;
  // Scales every block the input fills from now on by a gain in dB (--gain auto).
  std::function<void(double)> setGainDb;
};

struct HeadlessOptions {
  bool altSetup = false;  // "Alt Decode Setup"
  bool robust = false;    // "Robust decoder"
  std::string dictionaryPath = "dict.txt";
  bool progress = false;  // draw a progress bar on `progressOut`
  // Measure the keyed tone before decoding and set the gain that puts key-down where the
  // threshold line expects a clean signal; the gain chosen goes to `messages`.
  bool autoGain = false;
  // Set once decode mode has settled, before the first block is decoded.
  DecodeSettings controls;
  bool operator==(const HeadlessOptions&) const = default;
};

// The gain limit of --gain, in dB either way.
constexpr double kGainLimitDb = 200;

// Enters decode mode as the "Decode CW" command does, processes the recording to its end and
// returns the decoded text (the pane's plain text, including what the pane trimmed off its start
// on the way). Messages the window would show in a box go to `messages`.
std::string DecodeRecording(HeadlessSource source, const HeadlessOptions& options,
                            std::ostream& messages, std::ostream& progressOut);

}  // namespace sv
