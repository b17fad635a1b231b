#include "platform/file_wave_input.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace sv {
namespace {

namespace fs = std::filesystem;

// A scratch folder per test, removed afterwards.
class FileWaveInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes running side by side from writing
    // into, or deleting, each other's files.
    dir_ = fs::temp_directory_path() /
           ("fileinput_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes `frames` frames; sampleAt(frame, channel) gives each value in [-1, 1].
  std::string writeFile(const std::string& name, int format, int rate, int channels, int frames,
                        const std::function<double(int, int)>& sampleAt) {
    const std::string path = (dir_ / name).string();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    // A fatal assertion needs a function returning void, so the failure is recorded above and the
    // function leaves by hand before the null handle is used.
    if (!file) return path;
    std::vector<float> data(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
      // Samples are interleaved: in a stereo file, channel 1 of frame 2 lands at index 2 * 2 + 1 =
      // 5.
      for (int c = 0; c < channels; ++c) data[i * channels + c] = float(sampleAt(i, c));
    }
    // The count is in frames, not in single values, so it must not be multiplied by the channels.
    sf_writef_float(file, data.data(), frames);
    // Closing completes the header and flushes the data; the path is of use to a reader only after
    // this.
    sf_close(file);
    return path;
  }

  fs::path dir_;
};

WaveFormat Format(uint32_t rate) {
  WaveFormat format;
  format.samplesPerSec = rate;
  // Two bytes per mono sample, so 48000 Hz gives 96000 bytes per second.
  format.avgBytesPerSec = 2 * rate;
  return format;
}

// Drives the input as the capture loop does: one buffer of `n` samples, queued again after
// each finished block, until the file is finished. Returns everything recorded.
std::vector<int16_t> RecordAll(FileWaveInput& input, uint32_t rate, size_t n, int* blocks) {
  // The result's length is a multiple of n, because the last block counts with its padding. The
  // input is left open on return, so a caller that wants a second pass has to close it first.
  std::vector<uint8_t> buffer(2 * n);
  WaveHeader header;
  header.data = buffer.data();
  header.bufferLength = static_cast<uint32_t>(buffer.size());
  EXPECT_EQ(input.open(-1, Format(rate)), kWaveOk);
  EXPECT_EQ(input.prepareHeader(header), kWaveOk);
  EXPECT_EQ(input.start(), kWaveOk);
  std::vector<int16_t> recorded;
  *blocks = 0;
  // The cap turns an input that never finishes into a failed test instead of a hang.
  while (!input.finished() && *blocks < 100000) {
    EXPECT_EQ(input.addBuffer(header), kWaveOk);
    EXPECT_TRUE(header.flags & kWaveHeaderDone);
    // A padded last block also reports the full buffer length, so bytesRecorded does not tell
    // where the recording ended.
    EXPECT_EQ(header.bytesRecorded, buffer.size());
    for (size_t i = 0; i < n; ++i) {
      int16_t s;
      // The buffer holds bytes; copying two of them into an int16_t avoids reading them through a
      // pointer of another type.
      std::memcpy(&s, buffer.data() + 2 * i, 2);
      recorded.push_back(s);
    }
    ++*blocks;
  }
  return recorded;
}

constexpr double kPi = std::numbers::pi;

TEST_F(FileWaveInputTest, StereoFileIsMixedToMonoAndResampledWithoutGaps) {
  // Left: a 1 kHz sine at half scale, right: silence. The mono mix is a quarter-scale sine.
  const std::string path = writeFile(
      "stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 44100,
      [](int i, int c) { return c == 0 ? 0.5 * std::sin(2 * kPi * 1000 * i / 44100) : 0; });
  FileWaveInput input(path);
  ASSERT_EQ(input.loadError(), "");
  EXPECT_DOUBLE_EQ(input.durationSeconds(), 1.0);

  int blocks = 0;
  const std::vector<int16_t> got = RecordAll(input, 48000, 4096, &blocks);
  // 48000 samples: 11 full blocks and one padded block.
  EXPECT_EQ(blocks, 12);
  // Padding is counted as served: 12 * 4096 = 49152 samples, 1152 more than the second of sound.
  EXPECT_EQ(input.samplesServed(), 12u * 4096);
  ASSERT_EQ(got.size(), 12u * 4096);

  // Sample n lies at time n / 48000 s: same phase as the original, across every block edge.
  double worst = 0;
  // The first and last 1000 samples are left out, as the resampler has no full signal around it
  // there. The bound of 20 is tight enough to find a gap: one sample lost at a block edge shifts
  // the sine by 1/48 of a period, an error of up to about 1072.
  for (size_t n = 1000; n < 47000; ++n) {
    const double expected = 0.25 * 32768 * std::sin(2 * kPi * 1000 * double(n) / 48000);
    worst = std::max(worst, std::abs(got[n] - expected));
  }
  EXPECT_LT(worst, 20.0);
  for (size_t n = 48000; n < got.size(); ++n) ASSERT_EQ(got[n], 0) << "padding at " << n;
}

TEST_F(FileWaveInputTest, GainScalesAndClipsAtFullScale) {
  struct Case {
    double gainDb;
    double amplitude;  // of the file's sine
    int expectedPeak;
  };
  // Unclipped peaks are amplitude * 32768 * 10^(dB / 20): 0.5 at -20 dB gives 16384 * 0.1 = 1638.
  // The last case would reach ten times 16384 and has to stop at the limit.
  const Case cases[] = {
      {0.0, 0.25, 8192},
      {6.0, 0.25, int(std::lround(8192 * std::pow(10.0, 6.0 / 20)))},
      {-20.0, 0.5, 1638},
      {20.0, 0.5, 32767},  // clipped, not wrapped around
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("gain " + std::to_string(c.gainDb) + " dB");
    // A sine whose peaks fall on samples: 1 kHz at 48 kHz has a sample at 90 degrees.
    const std::string path =
        writeFile("gain.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, 4800,
                  [&](int i, int) { return c.amplitude * std::sin(2 * kPi * 1000 * i / 48000); });
    FileWaveInput input(path, c.gainDb);
    int blocks = 0;
    const std::vector<int16_t> got = RecordAll(input, 48000, 1024, &blocks);
    int high = 0, low = 0;
    for (int16_t s : got) {
      high = std::max<int>(high, s);
      low = std::min<int>(low, s);
    }
    EXPECT_NEAR(high, c.expectedPeak, 1);
    // The 16-bit range reaches one step further down than up, so a clipped trough is expected at
    // -32768 while other troughs mirror the peak.
    EXPECT_NEAR(low, c.expectedPeak == 32767 ? -32768 : -c.expectedPeak, 1);
  }
}

TEST_F(FileWaveInputTest, CompressedFormatsAreRead) {
  struct Case {
    const char* name;
    int format;
    double tolerance;  // of the amplitude; Vorbis is lossy
  };
  // Both files are recorded at half their own rate, so decoding and resampling are tested
  // together.
  const Case cases[] = {
      {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.01},
      {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = writeFile(c.name, c.format, 22050, 1, 22050, [](int i, int) {
      return 0.5 * std::sin(2 * kPi * 700 * i / 22050);
    });
    FileWaveInput input(path);
    ASSERT_EQ(input.loadError(), "");
    int blocks = 0;
    const std::vector<int16_t> got = RecordAll(input, 11025, 512, &blocks);
    EXPECT_EQ(blocks, 22);  // 11025 samples in blocks of 512
    double power = 0;
    // Amplitude is taken from the mean square, which for a sine is half the amplitude squared.
    // This ignores phase, so a lossy codec can be judged without matching sample by sample. The
    // 7000 samples from the middle keep clear of both ends.
    for (size_t n = 2000; n < 9000; ++n) power += double(got[n]) * got[n];
    const double amplitude = std::sqrt(2 * power / 7000) / 32768;
    EXPECT_NEAR(amplitude, 0.5, c.tolerance);
  }
}

TEST_F(FileWaveInputTest, FileShorterThanOneBlockGivesOnePaddedBlockThenNothing) {
  const std::string path = writeFile("short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 100,
                                     [](int, int) { return 0.5; });
  FileWaveInput input(path);
  // The buffer starts with nonzero bytes, so the zero expected in the last sample proves that
  // padding was written and not merely left over.
  std::vector<uint8_t> buffer(2 * 4096, 0xAB);
  WaveHeader header{buffer.data(), uint32_t(buffer.size()), 0, 0};
  ASSERT_EQ(input.open(-1, Format(48000)), kWaveOk);
  ASSERT_EQ(input.prepareHeader(header), kWaveOk);
  EXPECT_FALSE(input.finished());

  ASSERT_EQ(input.addBuffer(header), kWaveOk);
  EXPECT_TRUE(header.flags & kWaveHeaderDone);
  // The input counts as finished as soon as its last block is handed out, not at the next request.
  EXPECT_TRUE(input.finished());
  int16_t first, last;
  std::memcpy(&first, buffer.data(), 2);
  std::memcpy(&last, buffer.data() + 2 * 4095, 2);
  EXPECT_EQ(first, 16384);
  EXPECT_EQ(last, 0);

  // Past the end a queued buffer waits like one on a silent device, until it is reset.
  ASSERT_EQ(input.addBuffer(header), kWaveOk);
  EXPECT_FALSE(header.flags & kWaveHeaderDone);
  EXPECT_EQ(input.unprepareHeader(header), kWaveStillPlaying);
  EXPECT_EQ(input.reset(), kWaveOk);
  EXPECT_TRUE(header.flags & kWaveHeaderDone);
  EXPECT_EQ(input.unprepareHeader(header), kWaveOk);
  EXPECT_EQ(input.close(), kWaveOk);
}

TEST_F(FileWaveInputTest, ReopeningStartsAgainAtTheBeginning) {
  // Neighbouring ramp samples differ by about 4 steps, so a second pass starting even one sample
  // late would not equal the first.
  const std::string path = writeFile("ramp.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 8000,
                                     [](int i, int) { return i / 8000.0; });
  FileWaveInput input(path);
  int blocks = 0;
  const std::vector<int16_t> first = RecordAll(input, 8000, 256, &blocks);
  ASSERT_EQ(input.close(), kWaveOk);
  const std::vector<int16_t> second = RecordAll(input, 8000, 256, &blocks);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first[4000], 16384);  // same rate: the samples pass unchanged
}

TEST_F(FileWaveInputTest, FaultInTheMiddleEndsTheRecordingThereAndIsReported) {
  // Four seconds of a sine as FLAC, its second half overwritten with zeros.
  const std::string whole =
      writeFile("whole.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, 4 * 48000,
                [](int i, int) { return 0.5 * std::sin(2 * kPi * 700 * i / 48000); });
  std::ifstream in(whole, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The front half stays intact, header included, so the file still loads and the fault appears
  // only during playback.
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2), bytes.end(), '\0');
  const std::string broken = (dir_ / "broken.flac").string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is opened for reading.
  std::ofstream(broken, std::ios::binary) << bytes;

  // 48000 is the file's own rate and 11025 needs resampling, so the fault is met on both routes.
  for (const uint32_t rate : {48000u, 11025u}) {
    SCOPED_TRACE(rate);
    FileWaveInput intact(whole);
    int blocks = 0;
    const std::vector<int16_t> all = RecordAll(intact, rate, 256, &blocks);
    EXPECT_EQ(intact.readError(), "");

    FileWaveInput input(broken);
    ASSERT_EQ(input.loadError(), "");
    const std::vector<int16_t> cut = RecordAll(input, rate, 256, &blocks);
    EXPECT_TRUE(input.finished());
    const std::string prefix = "reading " + broken + " failed after ";
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    ASSERT_EQ(input.readError().rfind(prefix, 0), 0u) << input.readError();
    EXPECT_NE(input.readError().find(" s: flac decoder lost sync"), std::string::npos)
        << input.readError();
    // Everything up to the fault plays as from the intact file, nothing after it.
    ASSERT_GT(cut.size(), all.size() / 4);
    // Zeros begin at half the bytes, which need not be half the time, hence the wide bounds. The
    // lower one also keeps the subtraction of 1024 from wrapping: at 11025 Hz, a quarter of the
    // intact recording is already over 11000 samples.
    ASSERT_LT(cut.size(), all.size() * 3 / 4);
    const size_t played = cut.size() - 1024;  // the resampler's tail and the last block's padding
    EXPECT_TRUE(
        std::equal(cut.begin(), cut.begin() + static_cast<std::ptrdiff_t>(played), all.begin()));

    // Playing again starts afresh and meets the fault again.
    ASSERT_EQ(input.close(), kWaveOk);
    ASSERT_EQ(input.open(-1, Format(rate)), kWaveOk);
    // Opening clears the error of the previous pass, so readError has to be read before the input
    // is reopened.
    EXPECT_EQ(input.readError(), "");
    // RecordAll opens the input itself, so it must be closed again here.
    ASSERT_EQ(input.close(), kWaveOk);
    EXPECT_EQ(RecordAll(input, rate, 256, &blocks), cut);
    EXPECT_NE(input.readError(), "");
  }
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutLittleEndian32(std::string& bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A file whose header promises more sound than it holds plays what it holds, then tells that it
// was cut short, as far as libsndfile can tell it; a header that never knew the length is no
// fault.
TEST_F(FileWaveInputTest, FileHoldingLessThanItsHeaderPromisesIsReported) {
  struct Case {
    const char* name;
    int format;
    std::function<std::string(std::string)> spoil;
    const char* reason;  // after "failed after N s: "; empty: no fault to tell
  };
  const Case cases[] = {
      // A recording copied off a card that was pulled out half way.
      {"half.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
       [](std::string bytes) { return bytes.substr(0, bytes.size() / 2); },
       "the file ends before the 8 s its header promises"},
      // The count of frames in the stream information (36 bits from byte 21) doubled: the
      // frames stop at a frame's end, so the decoder meets no fault of its own.
      {"promise.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
       [](std::string bytes) {
         uint32_t frames = 0;
         for (size_t i = 22; i < 26; ++i) frames = frames << 8 | static_cast<uint8_t>(bytes[i]);
         frames *= 2;
         for (size_t i = 0; i < 4; ++i)
           bytes[25 - i] = static_cast<char>((frames >> (8 * i)) & 0xFF);
         return bytes;
       },
       "the file ends before the 16 s its header promises"},
      // An Ogg stream has no length in its header; cut inside its last page, it has no end.
      // (Cut between two pages, it looks whole to libsndfile.)
      {"cut.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS,
       [](std::string bytes) { return bytes.substr(0, (bytes.rfind("OggS") + bytes.size()) / 2); },
       "the file ends in the middle of its Ogg stream"},
      // Written through a pipe: the lengths are the "unknown" mark, and every byte is there.
      {"streamed.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
       [](std::string bytes) {
         PutLittleEndian32(bytes, 4, 0xFFFFFFFF);
         PutLittleEndian32(bytes, 40, 0xFFFFFFFF);
         return bytes;
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string whole =
        writeFile(std::string("whole-") + c.name, c.format, 8000, 1, 8 * 8000,
                  [](int i, int) { return 0.5 * std::sin(2 * kPi * 700 * i / 8000); });
    const std::string spoilt = (dir_ / c.name).string();
    std::ofstream(spoilt, std::ios::binary) << c.spoil(Bytes(whole));

    int blocks = 0;
    FileWaveInput intact(whole);
    const std::vector<int16_t> all = RecordAll(intact, 8000, 256, &blocks);
    EXPECT_EQ(intact.readError(), "");
    FileWaveInput input(spoilt);
    ASSERT_EQ(input.loadError(), "");
    const std::vector<int16_t> played = RecordAll(input, 8000, 256, &blocks);
    EXPECT_TRUE(input.finished());
    if (*c.reason == '\0') {
      EXPECT_EQ(input.readError(), "");
      EXPECT_EQ(played, all);
      continue;
    }
    const std::string prefix = "reading " + spoilt + " failed after ";
    ASSERT_EQ(input.readError().rfind(prefix, 0), 0u) << input.readError();
    EXPECT_NE(input.readError().find(std::string(" s: ") + c.reason), std::string::npos)
        << input.readError();
    // What the file holds plays as from the whole one; the last block is padded.
    ASSERT_GT(played.size(), all.size() / 4);
    ASSERT_LE(played.size(), all.size() + 256);
    const auto held = static_cast<std::ptrdiff_t>(played.size() - 256);
    EXPECT_TRUE(std::equal(played.begin(), played.begin() + held, all.begin()));
  }
}

TEST_F(FileWaveInputTest, UnreadableFileIsReportedAndRefused) {
  const std::string missing = (dir_ / "missing.wav").string();
  const std::string garbage = (dir_ / "garbage.wav").string();
  std::ofstream(garbage) << "this is not a sound file";
  for (const std::string& path : {missing, garbage}) {
    SCOPED_TRACE(path);
    FileWaveInput input(path);
    const std::string prefix = "cannot read " + path + ": ";
    ASSERT_EQ(input.loadError().rfind(prefix, 0), 0u) << input.loadError();
    // Some reason has to follow the prefix; its wording is left open.
    EXPECT_GT(input.loadError().size(), prefix.size());
    EXPECT_EQ(input.open(-1, Format(48000)), kWaveErrorUnspecified);
    EXPECT_EQ(input.errorText(kWaveErrorUnspecified), input.loadError());
    // An input that could not load never reports itself finished, so a loop waiting for the end
    // has to check the result of open first.
    EXPECT_FALSE(input.finished());
  }
}

TEST_F(FileWaveInputTest, CallsFollowTheCaptureProtocol) {
  const std::string path = writeFile("tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 48000,
                                     [](int, int) { return 0.1; });
  FileWaveInput input(path);
  std::vector<uint8_t> buffer(2 * 64);
  WaveHeader header{buffer.data(), uint32_t(buffer.size()), 0, 0};
  WaveHeader other{buffer.data(), uint32_t(buffer.size()), 0, 0};

  // While the input is closed, this answer comes before any check of the header: the unprepared
  // header gives kWaveNotOpen here and kWaveUnprepared once open.
  EXPECT_EQ(input.prepareHeader(header), kWaveNotOpen);
  EXPECT_EQ(input.addBuffer(header), kWaveNotOpen);
  EXPECT_EQ(input.close(), kWaveNotOpen);
  EXPECT_EQ(input.open(-1, Format(0)), kWaveBadFormat);  // a rate box without a number
  EXPECT_EQ(input.open(-2, Format(48000)), kWaveBadDeviceId);
  // Any device id plays the file, so a saved device index does not stop a headless run.
  ASSERT_EQ(input.open(3, Format(48000)), kWaveOk);
  // Both headers point to the same memory, yet only the prepared one is accepted: preparation
  // belongs to the header, not to its buffer.
  EXPECT_EQ(input.addBuffer(other), kWaveUnprepared);
  ASSERT_EQ(input.prepareHeader(header), kWaveOk);
  ASSERT_EQ(input.addBuffer(header), kWaveOk);
  EXPECT_EQ(input.samplesServed(), 64u);
  EXPECT_EQ(input.close(), kWaveOk);
  // The file is listed as the device, by its name without the folder.
  EXPECT_EQ(input.deviceNames(), std::vector<std::string>{"tone.wav"});
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

TEST_F(FileWaveInputTest, SilenceAfterTheRecordingComesInWholeBlocks) {
  const std::string path = writeFile("tail.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 100,
                                     [](int, int) { return 0.5; });
  FileWaveInput input(path, 0.0, 0.1);  // 800 samples of silence at 8000 Hz
  std::vector<uint8_t> buffer(2 * 256, 0xAB);
  WaveHeader header{buffer.data(), uint32_t(buffer.size()), 0, 0};
  ASSERT_EQ(input.open(-1, Format(8000)), kWaveOk);
  ASSERT_EQ(input.prepareHeader(header), kWaveOk);
  ASSERT_EQ(input.addBuffer(header), kWaveOk);  // the recording, padded
  int blocks = 0;
  while (!input.finished() && blocks < 10) {
    // Filling the buffer again before each call makes sure that the zeros come from this block and
    // not from the one before.
    std::fill(buffer.begin(), buffer.end(), uint8_t{0xAB});
    ASSERT_EQ(input.addBuffer(header), kWaveOk);
    EXPECT_TRUE(header.flags & kWaveHeaderDone);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }));
    ++blocks;
  }
  // Silence is counted from the block after the recording. If the 156 padding samples of the first
  // block were counted too, 644 would remain and three blocks would do.
  EXPECT_EQ(blocks, 4);  // 800 samples of silence take four blocks of 256
  EXPECT_EQ(input.samplesServed(), 5u * 256);
  ASSERT_EQ(input.addBuffer(header), kWaveOk);
  EXPECT_FALSE(header.flags & kWaveHeaderDone);
}

}  // namespace
}  // namespace sv
