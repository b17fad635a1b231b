/*
 * Passes delivered sound as bytes to a WaveStreamFiller and turns the wave-input calls into
 * operations on it. The calls build on each other: open, then prepareHeader, then addBuffer, which
 * takes only the header prepared last. Sound passes only between start and the next reset, stop or
 * close, and these three also drop whatever the filler has kept. They differ in the queued buffer:
 * reset finishes it, stop finishes it only if filled, close releases it.
 */
#include "adapters/streaming_wave_input.h"

#include <cstring>

namespace sv {

void StreamingWaveInput::deliver(std::span<const int16_t> samples) {
  if (!recording_) return;
  std::vector<uint8_t> bytes(2 * samples.size());
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  filler_.feed(bytes);
}

int StreamingWaveInput::open(int, const WaveFormat& format) {
  if (format.samplesPerSec == 0) return kWaveBadFormat;
  bytesPerSecond_ = format.avgBytesPerSec;
  open_ = true;
  return kWaveOk;
}

int StreamingWaveInput::prepareHeader(WaveHeader& header) {
  if (!open_) return kWaveNotOpen;
  prepared_ = &header;
  applyKeepLimit();
  return kWaveOk;
}

int StreamingWaveInput::start() {
  if (!open_) return kWaveNotOpen;
  recording_ = true;
  return kWaveOk;
}

int StreamingWaveInput::addBuffer(WaveHeader& header) {
  if (!open_) return kWaveNotOpen;
  if (&header != prepared_) return kWaveUnprepared;
  if (filler_.queued()) return kWaveStillPlaying;
  filler_.queue(header);
  return kWaveOk;
}

int StreamingWaveInput::reset() {
  if (!open_) return kWaveNotOpen;
  recording_ = false;
  filler_.dropKept();
  filler_.finishQueued();
  return kWaveOk;
}

int StreamingWaveInput::stop() {
  if (!open_) return kWaveNotOpen;
  recording_ = false;
  filler_.dropKept();
  filler_.finishQueuedIfFilled();
  return kWaveOk;
}

int StreamingWaveInput::unprepareHeader(WaveHeader& header) {
  if (!open_) return kWaveNotOpen;
  if (filler_.queued() == &header) return kWaveStillPlaying;
  if (prepared_ == &header) prepared_ = nullptr;
  return kWaveOk;
}

int StreamingWaveInput::close() {
  if (!open_) return kWaveNotOpen;
  recording_ = false;
  filler_.dropKept();
  filler_.releaseQueued();
  open_ = false;
  prepared_ = nullptr;
  return kWaveOk;
}

void StreamingWaveInput::keepEverySample(bool everySample) {
  everySample_ = everySample;
  applyKeepLimit();
}

void StreamingWaveInput::applyKeepLimit() {
  // The limit depends on the block length, so it waits for a prepared header. prepareHeader calls
  // this again, so keepEverySample may come before or after it.
  if (!prepared_) return;
  filler_.setKeepBytes(
      WaveStreamFiller::KeepBytesFor(prepared_->bufferLength, bytesPerSecond_, everySample_));
}

}  // namespace sv
