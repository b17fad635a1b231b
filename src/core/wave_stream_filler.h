// The single capture buffer of a streaming sound input: fills the queued WaveHeader from sound
// that arrives in chunks of any size, and keeps fresh sound for the next buffer meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/ports.h"

namespace sv {

// One buffer at a time: queue() takes it, feed() fills it in order and, once full, sets
// bytesRecorded and kWaveHeaderDone. A sound server hands the sound over in chunks of roughly
// one block, and the chunk that completes a buffer usually brings the start of the next block;
// throwing that away, as a single-buffer sound card loses the sound between "done" and the
// next queueing, would lose up to half of the sound even of a loop that hands the buffer
// straight back. So sound that arrives while no buffer is queued is kept, the newest
// `keepBytes` of it (two blocks), and older sound is dropped; the next buffer starts with the
// kept sound and is done at once when that makes a full block. A quick loop gets every sample;
// a late one gets fresh sound, never a backlog of more than two blocks, unless a consumer that
// needs every sample asks for a backlog of seconds (KeepBytesFor).
class WaveStreamFiller {
 public:
  // What to keep while no buffer is queued: two blocks, or with `everySample` the backlog of
  // kBacklogSeconds that a consumer needing every sample may fall behind by.
  static constexpr size_t kBacklogSeconds = 4;
  static size_t KeepBytesFor(uint32_t blockBytes, uint32_t bytesPerSecond, bool everySample);

  // How much sound to keep while no buffer is queued; whole 16-bit samples are kept.
  void setKeepBytes(size_t keepBytes);
  // Queues `header` (done flag and bytesRecorded cleared) and fills it from the kept sound.
  void queue(WaveHeader& header);
  WaveHeader* queued() const { return queued_; }
  // Bytes the queued buffer still lacks; 0 when none is queued.
  size_t missingBytes() const { return queued_ ? queued_->bufferLength - filled_ : 0; }
  // Sound in time order: into the queued buffer first, the rest is kept.
  void feed(std::span<const uint8_t> sound);
  // Returns the queued buffer marked done with what it holds so far (possibly nothing).
  void finishQueued();
  // Returns the queued buffer marked done if it holds any sound; an empty one stays queued.
  void finishQueuedIfFilled();
  // Lets go of the queued buffer without touching it (the device is closed).
  void releaseQueued();
  // Drops the kept sound: it belongs to a recording that has ended.
  void dropKept() { kept_.clear(); }

 private:
  void markQueuedDone();

  WaveHeader* queued_ = nullptr;
  uint32_t filled_ = 0;  // bytes of the queued buffer filled so far
  size_t keepBytes_ = 0;
  std::vector<uint8_t> kept_;
};

}  // namespace sv
