// Capture (the capture module Module3): one wave-input device, one buffer of exactly one FFT
// block of 16-bit mono samples. StartCapture opens the device when needed and queues the
// buffer; the processing loop polls blockDone(), reads the block through ReadSample and calls
// StartCapture again to hand the same buffer back. StopCapture closes everything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/controls.h"
#include "core/ports.h"

namespace sv {

class Capture {
 public:
  // The sample rate is read from the text of `cboSRate` at each opening; error messages go to a
  // box titled `appTitle`.
  Capture(WaveInput& device, Dialogs& dialogs, const ComboBox& cboSRate, std::string appTitle);
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  ~Capture();

  void StartCapture();
  void StopCapture();

  // Sample `index` of the block as a value in [-1, 1): the 16-bit sample / 32768. An index
  // outside the samples of the open buffer reads 0. Inline: it runs for every sample.
  double ReadSample(int32_t index) const {
    if (index < 0) return 0;
    const size_t offset = static_cast<size_t>(WaveFormat.blockAlign) * static_cast<size_t>(index);
    if (offset + 2 > buffer_.size()) return 0;
    const auto bits = static_cast<uint16_t>(buffer_[offset] | (buffer_[offset + 1] << 8));
    return static_cast<int16_t>(bits) / 32768.0;
  }

  // The device is open and has filled the buffer.
  bool blockDone() const;

  // Whether the device keeps every sample for the blocks to come, however late the loop hands
  // the buffer back, or only the newest sound (WaveInput::keepEverySample).
  void KeepEverySample(bool everySample) { device_.keepEverySample(everySample); }

  // -1 is the system's default input, k >= 0 the k-th input device.
  int16_t DeviceIndex = 0;
  // True once StartCapture has opened the device (or found it open) and queued the buffer;
  // cleared by StopCapture.
  bool CaptureOpen = false;
  // Size of the buffer: 2 x FftSize. Takes effect at the next opening.
  int32_t BufferBytes = 0;
  // Result of the last device call made by StartCapture.
  int32_t WaveResult = 0;
  // The format and the header of the current (or last) opening.
  ::sv::WaveFormat WaveFormat;
  ::sv::WaveHeader WaveHeader;
  // Runs after each successful opening with the rate the device records at.
  std::function<void(uint32_t samplesPerSec)> onOpened;

 private:
  void CloseDevice();
  void ReleaseBuffer();
  // Shows the device's text for WaveResult in a modal box. The box dispatches events, so a
  // handler may close or reopen the device meanwhile; generation_ tells the caller.
  void ReportError();

  WaveInput& device_;
  Dialogs& dialogs_;
  const ComboBox& cboSRate_;
  std::string appTitle_;
  std::vector<uint8_t> buffer_;
  bool deviceOpen_ = false;
  // Counts openings and closings: a StartCapture whose device was closed or reopened while its
  // message box was up leaves the rest of its steps to the call that did that.
  uint32_t generation_ = 0;
};

}  // namespace sv
