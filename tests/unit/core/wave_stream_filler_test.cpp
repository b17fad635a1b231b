#include "core/wave_stream_filler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sv {
namespace {

// Bytes 0, 1, 2, ... (mod 256) in time order, so every byte tells where it came from.
class Stream {
 public:
  std::vector<uint8_t> next(size_t bytes) {
    std::vector<uint8_t> chunk(bytes);
    for (uint8_t& byte : chunk) byte = static_cast<uint8_t>(position_++);
    return chunk;
  }
  size_t position() const { return position_; }

 private:
  size_t position_ = 0;
};

struct Buffer {
  explicit Buffer(uint32_t bytes) : data(bytes) {
    header.data = data.data();
    header.bufferLength = bytes;
  }
  bool done() const { return header.flags & kWaveHeaderDone; }
  // Stream position of the first byte (positions are the byte values mod 256).
  uint8_t first() const { return data.front(); }
  std::vector<uint8_t> data;
  WaveHeader header;
};

TEST(WaveStreamFillerTest, ABufferHandedStraightBackLosesNoSound) {
  // Chunks of uneven sizes up to two blocks and more; the chunk that completes a buffer brings the
  // start of the next, up to two blocks of it. Every block must continue the previous one byte
  // for byte.
  constexpr uint32_t kBlock = 64;
  WaveStreamFiller filler;
  filler.setKeepBytes(2 * kBlock);
  Stream stream;
  Buffer buffer(kBlock);
  filler.queue(buffer.header);
  std::vector<uint8_t> recorded;
  for (size_t size : {50, 90, 64, 130, 2, 62, 150, 10, 70, 130}) {
    filler.feed(stream.next(size));
    while (buffer.done()) {
      EXPECT_EQ(buffer.header.bytesRecorded, kBlock);
      recorded.insert(recorded.end(), buffer.data.begin(), buffer.data.end());
      filler.queue(buffer.header);
    }
  }
  ASSERT_FALSE(recorded.empty());
  for (size_t i = 0; i < recorded.size(); ++i) ASSERT_EQ(recorded[i], uint8_t(i)) << i;
}

TEST(WaveStreamFillerTest, ALateLoopGetsTheNewestTwoBlocks) {
  constexpr uint32_t kBlock = 32;
  WaveStreamFiller filler;
  filler.setKeepBytes(2 * kBlock);
  Stream stream;
  // Five blocks arrive in odd-sized chunks, which split samples, while no buffer is queued.
  while (stream.position() < 5 * kBlock || stream.position() % 2) filler.feed(stream.next(7));
  const size_t newest = stream.position();
  Buffer buffer(kBlock);

  filler.queue(buffer.header);
  ASSERT_TRUE(buffer.done()) << "two blocks were kept, so the buffer is full at once";
  EXPECT_EQ(buffer.first(), uint8_t(newest - 2 * kBlock));
  filler.queue(buffer.header);
  ASSERT_TRUE(buffer.done());
  filler.queue(buffer.header);
  EXPECT_FALSE(buffer.done()) << "nothing older than two blocks may come back";
  filler.feed(stream.next(kBlock));
  EXPECT_TRUE(buffer.done());
}

TEST(WaveStreamFillerTest, EndingTheRecordingReturnsTheQueuedBuffer) {
  struct Case {
    const char* name;
    size_t filledBytes;
    bool onlyIfFilled;
    bool done;
    uint32_t bytesRecorded;
  };
  const Case cases[] = {
      {"reset of an empty buffer", 0, false, true, 0},
      {"reset of a partly filled buffer", 10, false, true, 10},
      {"stop of an empty buffer", 0, true, false, 0},
      {"stop of a partly filled buffer", 10, true, true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaveStreamFiller filler;
    filler.setKeepBytes(64);
    Stream stream;
    Buffer buffer(32);
    filler.queue(buffer.header);
    filler.feed(stream.next(c.filledBytes));
    if (c.onlyIfFilled) {
      filler.finishQueuedIfFilled();
    } else {
      filler.finishQueued();
    }
    EXPECT_EQ(buffer.done(), c.done);
    EXPECT_EQ(buffer.header.bytesRecorded, c.bytesRecorded);
    EXPECT_EQ(filler.queued() == nullptr, c.done);
  }
}

TEST(WaveStreamFillerTest, KeptSoundOfAnEndedRecordingIsDropped) {
  WaveStreamFiller filler;
  filler.setKeepBytes(64);
  Stream stream;
  filler.feed(stream.next(40));
  filler.dropKept();
  Buffer buffer(32);
  filler.queue(buffer.header);
  EXPECT_FALSE(buffer.done());
  filler.feed(stream.next(32));
  ASSERT_TRUE(buffer.done());
  EXPECT_EQ(buffer.first(), 40);
}

}  // namespace
}  // namespace sv
