/*
 * Writes short clips through WriteWav into the test temp folder and reads the raw bytes back, so
 * the header is checked field by field at fixed offsets instead of through a second WAV parser.
 * The small readers assemble little-endian numbers from single bytes, which keeps the result
 * independent of the host's byte order. Failed writes are judged by the false result together with
 * errno.
 */
#include "cwgen/wav_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>

namespace cwgen {
namespace {

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t U32At(const std::vector<unsigned char>& b, std::size_t at) {
  // The top byte is widened to unsigned first: as a promoted int, a byte of 0x80 or more shifted
  // by 24 would reach the sign bit.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

std::uint16_t U16At(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::string TagAt(const std::vector<unsigned char>& b, std::size_t at) {
  return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

TEST(WriteWav, WritesA16BitMonoPcmFileThatReadsBack) {
  const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 12345, -2};
  const std::string path = testing::TempDir() + "cwgen_round_trip.wav";
  ASSERT_TRUE(WriteWav(path, samples, 22050));

  const auto bytes = ReadFile(path);
  // This must stop the test on a mismatch, because the readers below index without a bounds check.
  // Seven samples give 44 + 14 = 58 bytes, hence a RIFF size of 50.
  ASSERT_EQ(bytes.size(), 44 + 2 * samples.size());
  EXPECT_EQ(TagAt(bytes, 0), "RIFF");
  EXPECT_EQ(U32At(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(TagAt(bytes, 8), "WAVE");
  EXPECT_EQ(TagAt(bytes, 12), "fmt ");
  EXPECT_EQ(U32At(bytes, 16), 16u);     // fmt chunk size
  EXPECT_EQ(U16At(bytes, 20), 1);       // PCM
  EXPECT_EQ(U16At(bytes, 22), 1);       // channels
  EXPECT_EQ(U32At(bytes, 24), 22050u);  // sample rate
  EXPECT_EQ(U32At(bytes, 28), 44100u);  // bytes per second
  EXPECT_EQ(U16At(bytes, 32), 2);       // block align
  EXPECT_EQ(U16At(bytes, 34), 16);      // bits per sample
  EXPECT_EQ(TagAt(bytes, 36), "data");
  EXPECT_EQ(U32At(bytes, 40), 2 * samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The cast restores the sign: -2 is stored as FE FF, which reads as 65534 before it.
    EXPECT_EQ(static_cast<std::int16_t>(U16At(bytes, 44 + 2 * i)), samples[i]) << i;
  }
  std::remove(path.c_str());
}

TEST(WriteWav, WritesAnEmptyClipAsAHeaderOnly) {
  const std::string path = testing::TempDir() + "cwgen_empty.wav";
  ASSERT_TRUE(WriteWav(path, {}, 8000));
  const auto bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(U32At(bytes, 4), 36u);
  EXPECT_EQ(U32At(bytes, 40), 0u);
  std::remove(path.c_str());
}

TEST(WriteWav, ReportsWhyItCouldNotWrite) {
  // Cleared so that a value left by an earlier call cannot satisfy the check.
  errno = 0;
  EXPECT_FALSE(WriteWav(testing::TempDir() + "no_such_folder/clip.wav", {1, 2}, 48000));
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_FALSE(WriteWav(testing::TempDir() + "cwgen_bad_rate.wav", {1, 2}, 0));
  EXPECT_EQ(errno, EINVAL);
}

}  // namespace
}  // namespace cwgen
