#include "audio/capture.h"

#include <limits>

#include "core/numbers.h"

namespace sv {

namespace {

// 16-bit mono PCM at the rate the Rate box shows. A text without a number, a negative rate or
// one beyond 32 bits gives 0 Hz, which the device refuses like any other bad rate.
::sv::WaveFormat FormatFromRateText(const std::string& text) {
  const double rate = RoundHalfEven(LeadingNumber(text));
  const bool fits = rate >= 0 && rate <= std::numeric_limits<uint32_t>::max();
  ::sv::WaveFormat format;
  format.formatTag = 1;
  format.channels = 1;
  format.bitsPerSample = 16;
  format.blockAlign = static_cast<uint16_t>(format.bitsPerSample * format.channels / 8);
  format.samplesPerSec = fits ? static_cast<uint32_t>(rate) : 0;
  format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;
  format.cbSize = 0;
  return format;
}

}  // namespace

Capture::Capture(WaveInput& device, Dialogs& dialogs, const ComboBox& cboSRate,
                 std::string appTitle)
    : device_(device), dialogs_(dialogs), cboSRate_(cboSRate), appTitle_(std::move(appTitle)) {}

Capture::~Capture() {
  // The device must not go on filling a buffer that is about to disappear.
  if (deviceOpen_) CloseDevice();
}

void Capture::StartCapture() {
  if (!CaptureOpen) {
    // Still open without CaptureOpen means someone cleared the flag without StopCapture: close
    // properly, or the new opening would leak the device and free the buffer under it.
    if (deviceOpen_) CloseDevice();
    WaveFormat = FormatFromRateText(cboSRate_.text());
    buffer_.assign(BufferBytes > 0 ? static_cast<size_t>(BufferBytes) : 0, 0);
    WaveHeader = {};
    WaveHeader.data = buffer_.data();
    WaveHeader.bufferLength = static_cast<uint32_t>(buffer_.size());
    WaveResult = device_.open(DeviceIndex, WaveFormat);
    if (WaveResult != kWaveOk) {
      // The buffer goes at once, not at the next StopCapture, and before the message box, since
      // a handler run by the box may open the device itself.
      ReleaseBuffer();
      ReportError();
      return;
    }
    deviceOpen_ = true;
    ++generation_;
    if (onOpened) onOpened(WaveFormat.samplesPerSec);
  }
  const uint32_t generation = generation_;

  // The block has been read: it must not count as done again unless the device refills it,
  // also when queueing it fails below.
  WaveHeader.flags &= ~kWaveHeaderDone;

  WaveResult = device_.prepareHeader(WaveHeader);
  if (WaveResult != kWaveOk) {
    ReportError();
    if (generation != generation_) return;
  }
  // Recording starts before the buffer is queued; starting again while recording is harmless.
  WaveResult = device_.start();
  WaveResult = device_.addBuffer(WaveHeader);
  if (WaveResult != kWaveOk) {
    ReportError();
    if (generation != generation_) return;
  }
  CaptureOpen = true;
}

void Capture::StopCapture() {
  CaptureOpen = false;
  // A second StopCapture, or one after a failed opening, finds nothing to close or release.
  if (deviceOpen_) CloseDevice();
}

void Capture::CloseDevice() {
  device_.reset();
  device_.stop();
  device_.unprepareHeader(WaveHeader);
  // After the reset the device no longer uses the buffer, so it goes before the handle.
  ReleaseBuffer();
  device_.close();
  deviceOpen_ = false;
  ++generation_;
}

void Capture::ReleaseBuffer() {
  std::vector<uint8_t>().swap(buffer_);
  WaveHeader.data = nullptr;
  WaveHeader.bufferLength = 0;
}

void Capture::ReportError() {
  dialogs_.message(device_.errorText(WaveResult), appTitle_);
}

bool Capture::blockDone() const {
  return CaptureOpen && (WaveHeader.flags & kWaveHeaderDone) != 0;
}

}  // namespace sv
