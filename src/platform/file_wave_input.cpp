#include "platform/file_wave_input.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/numbers.h"
#include "platform/wave_error_text.h"

namespace sv {

namespace {

constexpr sf_count_t kChunkFrames = 4096;

// Nearest 16-bit sample of a value scaled to the 16-bit range, clipped at full scale.
int16_t ClipToInt16(double value) {
  if (!(value == value)) return 0;  // NaN from a broken float file
  // Rounded to nearest, halves to even, as nearbyint does, but inline: adding and taking away
  // 1.5 * 2^52 leaves no bits below the unit. This runs for every sample of a recording.
  constexpr double kRoundingShift = 6755399441055744.0;
  // The clamp keeps the cast in range and the sum between 2^52 and 2^53, where doubles lie 1
  // apart: 2.5 becomes 2, 3.5 becomes 4, and 40000 stops at 32767. Compiler options that let
  // floating-point sums be reordered would cancel the two steps.
  const double rounded = (std::clamp(value, -32768.0, 32767.0) + kRoundingShift) - kRoundingShift;
  return static_cast<int16_t>(rounded);
}

// libsndfile tells some of what it found wrong with a file in its log, not in its error code:
// a WAV file's data chunk longer than the file ("data : 160000 (should be 79978)").
std::string SoundFileLog(SNDFILE* file) {
  std::string log(4096, '\0');
  sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
  log.resize(std::strlen(log.c_str()));
  return log;
}

// The data chunk's length as the header gives it and as the file holds it, when the header
// promises more than the file holds. A streaming writer that cannot seek back marks an unknown
// length with all bits set; that promises nothing.
bool DataChunkCutShort(const std::string& log, double& promised, double& held) {
  static constexpr char kDataLine[] = "\ndata : ";
  const size_t at = log.find(kDataLine);
  if (at == std::string::npos) return false;
  unsigned long long header = 0, file = 0;
  if (std::sscanf(log.c_str() + at + std::strlen(kDataLine), "%llu (should be %llu)", &header,
                  &file) != 2)
    return false;
  if (header == 0xFFFFFFFFull || header <= file || file == 0) return false;
  promised = static_cast<double>(header);
  held = static_cast<double>(file);
  return true;
}

std::string SecondsText(double seconds) {
  return NumberText(RoundHalfEven(seconds * 100) / 100);
}

}  // namespace

// Owns the library handles of one playback, so dropping it on a failed open or at close releases
// both.
struct FileWaveInput::Decoder {
  SNDFILE* file = nullptr;
  SF_INFO info{};
  soxr_t resampler = nullptr;  // null when the file already has the open rate
  double ratio = 1.0;          // output samples per input frame
  // No more frames come from the file, though the resampler may still hold sound.
  bool inputDone = false;
  // Nothing is left in the resampler either; refill() gives up from here on.
  bool drained = false;
  sf_count_t framesRead = 0;

  ~Decoder() {
    if (resampler) soxr_delete(resampler);
    if (file) sf_close(file);
  }
};

FileWaveInput::FileWaveInput(const std::string& path, double gainDb, double tailSeconds)
    : path_(path), tailSeconds_(std::max(0.0, tailSeconds)) {
  setGainDb(gainDb);
  // This first opening only finds out whether the file is readable and how long it is; open()
  // makes its own handle.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    fail(sf_strerror(nullptr));
    return;
  }
  sf_close(file);
  if (info.channels < 1 || info.samplerate < 1) {
    fail("the file has no channels or no sample rate");
    return;
  }
  durationSeconds_ = static_cast<double>(info.frames) / info.samplerate;
}

FileWaveInput::~FileWaveInput() = default;

void FileWaveInput::fail(const std::string& reason) {
  loadError_ = "cannot read " + path_ + ": " + reason;
}

void FileWaveInput::breakOff(const std::string& reason) {
  Decoder& d = *decoder_;
  d.inputDone = true;
  const double seconds = static_cast<double>(d.framesRead) / d.info.samplerate;
  std::string why = reason;
  // libsndfile starts its sentences with "Error : ".
  if (why.rfind("Error : ", 0) == 0) why.erase(0, 8);
  readError_ = "reading " + path_ + " failed after " + SecondsText(seconds) + " s: " + why;
}

std::string FileWaveInput::CutShortReason() const {
  const Decoder& d = *decoder_;
  const double rate = d.info.samplerate;
  if (d.info.frames != SF_COUNT_MAX && d.framesRead < d.info.frames)
    return "the file ends before the " + SecondsText(d.info.frames / rate) +
           " s its header promises";
  // An Ogg stream has no length in its header: libsndfile takes it from the last page, and a
  // file that ends inside a page leaves it unknown.
  if ((d.info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG && d.info.frames == SF_COUNT_MAX)
    return "the file ends in the middle of its Ogg stream";
  double promised = 0, held = 0;
  if (DataChunkCutShort(SoundFileLog(d.file), promised, held))
    return "the file ends before the " + SecondsText(d.framesRead / rate * promised / held) +
           " s its header promises";
  return {};
}

void FileWaveInput::setGainDb(double gainDb) {
  // Decibels of amplitude: 20 dB multiplies by 10, 0 dB by 1, and -20 dB by 0.1.
  gain_ = std::pow(10.0, gainDb / 20.0);
}

bool FileWaveInput::finished() const {
  // False while closed. The tail is compared with >= because it is served in whole blocks and may
  // run past its length.
  return open_ && fileSamplesServed_ >= totalSamples_ && tailServed_ >= tailSamples_;
}

std::string FileWaveInput::defaultDeviceText() const {
  return "Audio file";
}

std::vector<std::string> FileWaveInput::deviceNames() {
  return {std::filesystem::path(path_).filename().string()};
}

int FileWaveInput::open(int deviceIndex, const WaveFormat& format) {
  if (open_) close();
  if (!loadError_.empty()) return kWaveErrorUnspecified;
  if (deviceIndex < -1) return kWaveBadDeviceId;
  if (format.samplesPerSec == 0 || format.channels != 1 || format.bitsPerSample != 16) {
    return kWaveBadFormat;
  }

  // Held locally until everything has succeeded, so an early return closes the file and leaves the
  // input closed.
  auto decoder = std::make_unique<Decoder>();
  decoder->file = sf_open(path_.c_str(), SFM_READ, &decoder->info);
  if (!decoder->file) {
    fail(sf_strerror(nullptr));
    return kWaveErrorUnspecified;
  }
  const auto fileRate = static_cast<uint32_t>(decoder->info.samplerate);
  if (fileRate != format.samplesPerSec) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    decoder->resampler =
        soxr_create(fileRate, format.samplesPerSec, 1, &error, &io, &quality, nullptr);
    if (error) {
      fail(std::string("resampler: ") + error);
      return kWaveErrorUnspecified;
    }
    decoder->ratio = static_cast<double>(format.samplesPerSec) / fileRate;
  }

  const auto frames = static_cast<long double>(std::max<sf_count_t>(decoder->info.frames, 0));
  // The expected length at the open rate: 441000 frames at 44100 Hz, opened at 8000 Hz, make 80000
  // samples. addBuffer() lowers it if the sound runs out sooner.
  totalSamples_ = static_cast<size_t>(std::llround(frames * format.samplesPerSec / fileRate));
  frames_.resize(static_cast<size_t>(kChunkFrames * decoder->info.channels));
  mono_.resize(kChunkFrames);
  pending_.clear();
  pendingPos_ = 0;
  fileSamplesServed_ = 0;
  samplesServed_ = 0;
  tailSamples_ = static_cast<size_t>(std::llround(tailSeconds_ * format.samplesPerSec));
  tailServed_ = 0;
  readError_.clear();
  decoder_ = std::move(decoder);
  open_ = true;
  return kWaveOk;
}

bool FileWaveInput::refill() {
  Decoder& d = *decoder_;
  if (d.drained) return false;
  if (d.inputDone) {
    if (!d.resampler) {
      d.drained = true;
      return false;
    }
    // The resampler still holds the tail of its filter.
    pending_.resize(kChunkFrames);
    size_t produced = 0;
    const soxr_error_t error =
        soxr_process(d.resampler, nullptr, 0, nullptr, pending_.data(), kChunkFrames, &produced);
    pending_.resize(produced);
    if (error || produced == 0) d.drained = true;
    return produced > 0;
  }

  const sf_count_t read = sf_readf_float(d.file, frames_.data(), kChunkFrames);
  if (read > 0) d.framesRead += read;
  // A short read is the end of the file, or a fault the decoder reports, or a file that ends
  // before its header says; what came before the fault still plays.
  if (read < kChunkFrames) {
    if (sf_error(d.file) != SF_ERR_NO_ERROR)
      breakOff(sf_strerror(d.file));
    else if (const std::string why = CutShortReason(); !why.empty())
      breakOff(why);
  }
  if (read <= 0) {
    d.inputDone = true;
    return true;
  }
  const auto count = static_cast<size_t>(read);
  const auto channels = static_cast<size_t>(d.info.channels);
  for (size_t i = 0; i < count; ++i) {
    float sum = 0;
    for (size_t c = 0; c < channels; ++c) sum += frames_[i * channels + c];
    mono_[i] = sum / static_cast<float>(channels);
  }
  if (!d.resampler) {
    pending_.assign(mono_.begin(), mono_.begin() + static_cast<std::ptrdiff_t>(count));
    return true;
  }

  size_t consumed = 0;
  while (consumed < count) {
    const size_t room = static_cast<size_t>(std::ceil((count - consumed) * d.ratio)) + 64;
    const size_t before = pending_.size();
    pending_.resize(before + room);
    size_t used = 0;
    size_t produced = 0;
    const soxr_error_t error = soxr_process(d.resampler, mono_.data() + consumed, count - consumed,
                                            &used, pending_.data() + before, room, &produced);
    pending_.resize(before + produced);
    if (error) {
      breakOff(std::string("resampler: ") + error);
      d.drained = true;
      return !pending_.empty();
    }
    consumed += used;
    if (used == 0 && produced == 0) break;
  }
  return true;
}

size_t FileWaveInput::pull(float* out, size_t count) {
  size_t got = 0;
  while (got < count) {
    if (pendingPos_ == pending_.size()) {
      pending_.clear();
      pendingPos_ = 0;
      if (!refill()) break;
      // The store may still be empty after a successful refill, so the test is made again before
      // copying.
      continue;
    }
    const size_t take = std::min(count - got, pending_.size() - pendingPos_);
    std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(pendingPos_), take, out + got);
    got += take;
    pendingPos_ += take;
  }
  return got;
}

int FileWaveInput::prepareHeader(WaveHeader& header) {
  if (!open_) return kWaveNotOpen;
  if (!header.data) return kWaveErrorUnspecified;
  // Only one header is remembered; preparing another takes its place.
  prepared_ = &header;
  return kWaveOk;
}

int FileWaveInput::start() {
  return open_ ? kWaveOk : kWaveNotOpen;
}

int FileWaveInput::addBuffer(WaveHeader& header) {
  if (!open_) return kWaveNotOpen;
  if (&header != prepared_) return kWaveUnprepared;
  if (queued_) return kWaveStillPlaying;
  header.flags &= ~kWaveHeaderDone;
  header.bytesRecorded = 0;
  // With nothing left to play, the buffer is held without its done flag until reset() gives it
  // back.
  if (finished()) {
    queued_ = &header;
    return kWaveOk;
  }

  const size_t n = header.bufferLength / 2;
  // At 8000 Hz a tail of one second is 8000 samples; blocks of 3000 samples serve it in three
  // rounds, 9000 in all.
  if (fileSamplesServed_ >= totalSamples_) {  // the silence after the recording
    std::fill_n(header.data, 2 * n, uint8_t{0});
    tailServed_ += n;
    samplesServed_ += n;
    header.bytesRecorded = static_cast<uint32_t>(2 * n);
    header.flags |= kWaveHeaderDone;
    return kWaveOk;
  }
  const size_t wanted = std::min(n, totalSamples_ - fileSamplesServed_);
  block_.resize(wanted);
  const size_t got = pull(block_.data(), wanted);
  // The file ended early (a truncated file, or the resampler's rounding of the length):
  // this block is the last one.
  if (got < wanted) totalSamples_ = fileSamplesServed_ + got;
  // Local copies: stores through the byte buffer could alias the members otherwise.
  const float* in = block_.data();
  uint8_t* out = header.data;
  const double gain = gain_;
  for (size_t i = 0; i < got; ++i) {
    const int16_t sample = ClipToInt16(in[i] * gain * 32768.0);
    std::memcpy(out + 2 * i, &sample, sizeof sample);
  }
  std::fill(out + 2 * got, out + 2 * n, uint8_t{0});
  // Only real sound counts towards the file, while the padding counts as served; it is not taken
  // off the tail.
  fileSamplesServed_ += got;
  samplesServed_ += n;
  header.bytesRecorded = static_cast<uint32_t>(2 * n);
  header.flags |= kWaveHeaderDone;
  return kWaveOk;
}

// Releases a waiting buffer as done with no bytes recorded. The place in the file is kept; only
// open() goes back to the start.
int FileWaveInput::reset() {
  if (!open_) return kWaveNotOpen;
  if (queued_) {
    queued_->flags |= kWaveHeaderDone;
    queued_ = nullptr;
  }
  return kWaveOk;
}

int FileWaveInput::stop() {
  return open_ ? kWaveOk : kWaveNotOpen;
}

int FileWaveInput::unprepareHeader(WaveHeader& header) {
  if (!open_) return kWaveNotOpen;
  // A waiting buffer has to be released by reset() first.
  if (queued_ == &header) return kWaveStillPlaying;
  if (prepared_ == &header) prepared_ = nullptr;
  return kWaveOk;
}

// The counters and the read error survive closing, so they can still be asked for until the next
// open().
int FileWaveInput::close() {
  if (!open_) return kWaveNotOpen;
  open_ = false;
  prepared_ = nullptr;
  queued_ = nullptr;
  decoder_.reset();
  return kWaveOk;
}

std::string FileWaveInput::errorText(int code) const {
  if (code == kWaveErrorUnspecified && !loadError_.empty()) return loadError_;
  return WaveErrorText(code);
}

}  // namespace sv
