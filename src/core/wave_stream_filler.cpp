/*
 * Splits arriving sound between one queued header and a kept backlog. The header is served first
 * and only the surplus is kept; the next header queued drains the backlog from its oldest byte. A
 * header still waiting for sound therefore implies an empty backlog, which keeps the sound in time
 * order.
 */
#include "core/wave_stream_filler.h"

#include <algorithm>

namespace sv {

size_t WaveStreamFiller::KeepBytesFor(uint32_t blockBytes, uint32_t bytesPerSecond,
                                      bool everySample) {
  const size_t twoBlocks = 2 * size_t{blockBytes};
  return everySample ? std::max(twoBlocks, kBacklogSeconds * size_t{bytesPerSecond}) : twoBlocks;
}

void WaveStreamFiller::setKeepBytes(size_t keepBytes) {
  // Rounds an odd limit down, 4001 to 4000, to hold whole 16-bit samples.
  keepBytes_ = keepBytes - keepBytes % 2;
}

void WaveStreamFiller::queue(WaveHeader& header) {
  header.flags &= ~kWaveHeaderDone;
  header.bytesRecorded = 0;
  queued_ = &header;
  const size_t take = std::min<size_t>(kept_.size(), header.bufferLength);
  std::copy_n(kept_.begin(), take, header.data);
  kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(take));
  filled_ = static_cast<uint32_t>(take);
  // Kept sound alone can complete the header, so it may be done before this call returns.
  if (filled_ == header.bufferLength) markQueuedDone();
}

void WaveStreamFiller::feed(std::span<const uint8_t> sound) {
  if (queued_) {
    const size_t take = std::min<size_t>(sound.size(), queued_->bufferLength - filled_);
    std::copy_n(sound.begin(), take, queued_->data + filled_);
    filled_ += static_cast<uint32_t>(take);
    sound = sound.subspan(take);
    if (filled_ == queued_->bufferLength) markQueuedDone();
  }
  // Nobody waits for the rest: keep only the newest of it, from a sample boundary.
  const size_t total = kept_.size() + sound.size();
  if (total > keepBytes_) {
    // With a limit of 8, 6 bytes kept and 6 new, excess is 4: the 4 oldest kept bytes go and all
    // new ones stay.
    size_t excess = total - keepBytes_;
    excess += excess % 2;
    const size_t fromKept = std::min(excess, kept_.size());
    kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(fromKept));
    sound = sound.subspan(std::min(excess - fromKept, sound.size()));
  }
  kept_.insert(kept_.end(), sound.begin(), sound.end());
}

void WaveStreamFiller::finishQueued() {
  markQueuedDone();
}

void WaveStreamFiller::finishQueuedIfFilled() {
  if (filled_ > 0) markQueuedDone();
}

void WaveStreamFiller::releaseQueued() {
  queued_ = nullptr;
  filled_ = 0;
}

void WaveStreamFiller::markQueuedDone() {
  if (!queued_) return;
  // The count is set before the flag, because a raised flag tells the reader the count is final.
  queued_->bytesRecorded = filled_;
  queued_->flags |= kWaveHeaderDone;
  queued_ = nullptr;
  filled_ = 0;
}

}  // namespace sv
