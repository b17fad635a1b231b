/*
 * Stands between the window and a recording: open and close go through to the recording, while
 * buffers queued before playback are filled here and leave its position alone.
 */
#include "app/settled_start_input.h"

#include <algorithm>

namespace sv {

int SettledStartInput::open(int deviceIndex, const WaveFormat& format) {
  const int result = recording_.open(deviceIndex, format);
  open_ = result == kWaveOk;
  return result;
}

int SettledStartInput::addBuffer(WaveHeader& header) {
  if (playing_) return recording_.addBuffer(header);
  if (!open_) return kWaveNotOpen;
  if (!header.data) return kWaveUnprepared;
  std::fill_n(header.data, header.bufferLength, uint8_t{0});
  header.bytesRecorded = header.bufferLength;
  header.flags |= kWaveHeaderDone;
  // Two bytes count as one sample: a 4096-byte buffer adds 2048.
  silentSamples_ += header.bufferLength / 2;
  return kWaveOk;
}

int SettledStartInput::close() {
  open_ = false;
  return recording_.close();
}

}  // namespace sv
