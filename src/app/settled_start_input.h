// A recording played into a window that has settled in decode mode: the input records silence
// until play() is called, then hands out the recording. Decode mode holds its spectrum input
// for its first second and then starts its speed estimate afresh; a recording that started with
// decode mode would lose that second, and a mark cut in two by its end would seed the speed
// estimate. The window's user enters "Decode CW" first and then plays the recording.
#pragma once

#include <cstddef>

#include "core/ports.h"

namespace sv {

class SettledStartInput : public WaveInput {
 public:
  explicit SettledStartInput(WaveInput& recording) : recording_(recording) {}

  // From now on the blocks come from the recording.
  void play() { playing_ = true; }
  // Samples of silence handed out before the recording began.
  size_t silentSamples() const { return silentSamples_; }

  std::string defaultDeviceText() const override { return recording_.defaultDeviceText(); }
  std::vector<std::string> deviceNames() override { return recording_.deviceNames(); }
  int open(int deviceIndex, const WaveFormat& format) override;
  int prepareHeader(WaveHeader& header) override { return recording_.prepareHeader(header); }
  int start() override { return recording_.start(); }
  int addBuffer(WaveHeader& header) override;
  int reset() override { return recording_.reset(); }
  int stop() override { return recording_.stop(); }
  int unprepareHeader(WaveHeader& header) override { return recording_.unprepareHeader(header); }
  int close() override;
  std::string errorText(int code) const override { return recording_.errorText(code); }

 private:
  WaveInput& recording_;
  bool open_ = false;
  bool playing_ = false;
  size_t silentSamples_ = 0;
};

}  // namespace sv
