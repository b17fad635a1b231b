// State of the CW decoder: key timing, speed estimate and word history.
#pragma once

#include <cstdint>
#include <string>

namespace sv {

// Key state of the tone detector. Times are tick readings (ms) held as doubles.
struct KeyState {
  bool ToneOn = false;      // key down: from a tone-on edge until an accepted tone-off edge
  double EdgeTime = 0;      // tick of the last accepted edge
  bool CharEnd = false;     // character-end request
  double KeyDownTime = 0;   // tick of the last tone-on edge
  double PassLow = 0;       // detector passband, Hz
  double PassHigh = 0;
  double PeakY = 1000;      // smallest trace-1 y below 800 in the current pass
  double PeakFreq = 0;      // frequency of the bin that last lowered PeakY
  bool PeakFound = false;   // PeakFreq not yet used by the centre tracking
  int16_t WaterfallLevel = 0;  // level of the next waterfall segment
};

// Speed estimate and element buffer of the decoder.
struct SpeedState {
  std::string ElementBuf;   // "." and "-" since the last character end
  double DashMs = 0;        // dash length estimate; a mark shorter than 0.7 x DashMs is a dot
  double DotMs = 0;         // DashMs / 3
  double RefDashMs = 0;     // dash length accepted at the last re-seed
  double RefDotMs = 0;      // dot length accepted at the last re-seed
  int16_t OutlierCount = 0; // marks in a row outside the speed window
  bool SyncRequest = false; // the next mark re-seeds the estimate
  double LastIntervalMs = 0;
  double MarkLengthMs = 0;
  int16_t WarmupMark = 0;   // 256 after the first decode attempt
};

// Word handling: the word being received and the fragments before it.
struct WordState {
  std::string CurrentWord;
  std::string PrevWord1, PrevWord2, PrevWord3;
  std::string DictText;     // first line of the dictionary file, upper case
};

}  // namespace sv
