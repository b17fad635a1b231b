// What the skimmer tells of the band. Times are input sample counts since the start (or the last
// reset); a channel is one station, or one QSO on one frequency, by an id that is never reused.
#pragma once

#include <cstdint>
#include <string_view>

#include "skimmer/heard_calls.h"

namespace sv::skimmer {

class SkimmerListener {
 public:
  virtual ~SkimmerListener() = default;
  // A channel's first text has been read: from now on it is a station.
  virtual void stationFound(int channel, double pitchHz, std::int64_t sample) = 0;
  // Its tone moved (drift, or the other side of a QSO).
  virtual void pitch(int channel, double pitchHz) = 0;
  // A character: a letter, digit or sign, or a prosign as "<BT>".
  virtual void character(int channel, std::string_view text, std::int64_t startSample,
                         std::int64_t endSample) = 0;
  virtual void wordGap(int channel, std::int64_t sample) = 0;
  virtual void speed(int channel, double wpm) = 0;
  // The station's key-down power over the noise in 500 Hz, in dB.
  virtual void snr(int channel, double snrDb) = 0;
  virtual void callHeard(int channel, std::string_view call, CallContext context,
                         std::int64_t sample) = 0;
  // Nothing read for the options' silence: the station has gone. When it comes back it is a
  // new station.
  virtual void stationGone(int channel, std::int64_t sample) = 0;
};

}  // namespace sv::skimmer
