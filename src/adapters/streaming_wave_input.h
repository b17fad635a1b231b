// A wave-input device for tests that records like a sound server's stream: sound goes on
// arriving while no buffer is queued, and what the loop has not taken yet waits in the same
// WaveStreamFiller as in the sound server's input, which keeps only the newest two blocks or,
// when asked, every sample.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/ports.h"
#include "core/wave_stream_filler.h"

namespace sv {

class StreamingWaveInput : public WaveInput {
 public:
  // Sound arriving from the server, in time order, whenever the test says; nothing arrives
  // while the device is not recording.
  void deliver(std::span<const int16_t> samples);

  std::string defaultDeviceText() const override { return "Default input device"; }
  std::vector<std::string> deviceNames() override { return {"Stream"}; }
  int open(int deviceIndex, const WaveFormat& format) override;
  int prepareHeader(WaveHeader& header) override;
  int start() override;
  int addBuffer(WaveHeader& header) override;
  int reset() override;
  int stop() override;
  int unprepareHeader(WaveHeader& header) override;
  int close() override;
  std::string errorText(int code) const override { return "error " + std::to_string(code); }
  void keepEverySample(bool everySample) override;

 private:
  void applyKeepLimit();

  bool open_ = false;
  bool recording_ = false;
  bool everySample_ = false;
  uint32_t bytesPerSecond_ = 0;
  WaveHeader* prepared_ = nullptr;
  WaveStreamFiller filler_;
};

}  // namespace sv
