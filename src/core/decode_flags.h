// Flags of the CW decode mode that several subsystems read.
#pragma once

#include <cstdint>

namespace sv {

struct DecodeFlags {
  bool CwMode = false;      // decode mode is on
  bool AgcOn = false;       // the detector moves the threshold itself
  bool FilterOn = false;    // detector passband centre +-5 Hz instead of +-100 Hz
  bool FreqLock = false;    // frequency lock, wide or narrow: no centre tracking, no re-sync
  bool NarrowLock = false;  // narrow lock: the detector latches one bin
  int16_t LockBin = 0;      // the bin the detector is latched to, 0 = none
  bool SettleHold = false;  // spectrum input held during the first second of decode mode
};

}  // namespace sv
