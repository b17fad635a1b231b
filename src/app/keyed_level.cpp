#include "app/keyed_level.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/fft.h"
#include "audio/spectrum.h"
#include "audio/spectrum_state.h"

namespace sv {

namespace {

// Levels are counted in steps of 0.05 dB from the empty bin's -140 dB up to far beyond full
// scale, so an hour-long recording needs no more memory than a short one.
constexpr double kFloorDb = -140;
constexpr double kStepDb = 0.05;
constexpr size_t kSteps = 6000;
constexpr double kPercentile = 0.99;
// An empty bin reads -140 dB and a sine of one 16-bit step about -50 dB: a recording whose
// key-down stays below this holds no tone.
constexpr double kNoToneDb = -100;

class LevelHistogram {
 public:
  void add(double db) {
    const double step = std::floor((db - kFloorDb) / kStepDb);
    ++counts_[static_cast<size_t>(std::clamp(step, 0.0, double(kSteps - 1)))];
    ++total_;
  }
  std::optional<double> percentile(double fraction) const {
    if (total_ == 0) return std::nullopt;
    const auto rank = static_cast<uint64_t>(std::ceil(fraction * static_cast<double>(total_)));
    uint64_t seen = 0;
    for (size_t i = 0; i < kSteps; ++i) {
      seen += counts_[i];
      if (seen >= rank) return kFloorDb + (static_cast<double>(i) + 0.5) * kStepDb;
    }
    return kFloorDb + kSteps * kStepDb;
  }

 private:
  std::vector<uint64_t> counts_ = std::vector<uint64_t>(kSteps, 0);
  uint64_t total_ = 0;
};

}  // namespace

std::optional<double> KeyDownLevelDb(WaveInput& input, const std::function<bool()>& finished,
                                     const LevelProbe& probe) {
  const int n = probe.fftSize;
  if (n <= 0 || n > kMaxFftSize || probe.rate == 0) return std::nullopt;
  WaveFormat format;
  format.samplesPerSec = probe.rate;
  format.avgBytesPerSec = probe.rate * format.blockAlign;
  std::vector<uint8_t> buffer(2 * static_cast<size_t>(n));
  WaveHeader header;
  header.data = buffer.data();
  header.bufferLength = static_cast<uint32_t>(buffer.size());
  if (input.open(-1, format) != kWaveOk) return std::nullopt;

  LevelHistogram histogram;
  std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
  const double binHz = static_cast<double>(probe.rate) / n;
  bool playing = input.prepareHeader(header) == kWaveOk && input.start() == kWaveOk;
  while (playing && !finished()) {
    // The file input fills a queued buffer at once; anything else that leaves it empty ends
    // the measurement rather than spinning.
    if (input.addBuffer(header) != kWaveOk || !(header.flags & kWaveHeaderDone)) break;
    for (int i = 0; i < n; ++i) {
      int16_t sample;
      std::memcpy(&sample, buffer.data() + 2 * i, sizeof sample);
      re[i] = sample / 32768.0;
      im[i] = 0;
    }
    ComputeFFT(static_cast<int16_t>(n), re.data(), im.data());
    double strongest = kFloorDb;
    for (int i = 1; i <= n / 2; ++i) {
      const double hz = i * binHz;
      if (hz > probe.lowHz && hz < probe.highHz)
        strongest = std::max(strongest, BinLevelDb(re[i], im[i]));
    }
    histogram.add(strongest);
  }
  input.reset();
  input.stop();
  input.unprepareHeader(header);
  input.close();
  return histogram.percentile(kPercentile);
}

std::optional<double> AutoGainDb(double keyDownDb, double lineDb, double limitDb) {
  if (keyDownDb < kNoToneDb) return std::nullopt;
  return std::clamp(lineDb + kKeyDownAboveLineDb - keyDownDb, -limitDb, limitDb);
}

}  // namespace sv
