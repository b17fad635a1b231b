// The analyzer run over a recording file against the window's own trace for the same sound: the
// table's levels of a two-tone signal, in each trace mode, and the refusal of what holds no
// sound.
#include "app/recording_spectrum.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <numbers>
#include <sstream>

#include "clip_files.h"
#include "display/spectrum_csv.h"
#include "platform/file_wave_input.h"
#include "unit/app/app_rig.h"

namespace sv {
namespace {

constexpr int kRate = 48000;
constexpr int kSize = 4096;
constexpr double kBinHz = double(kRate) / kSize;

// Two tones on bin centres (750 Hz and 1500 Hz), 20 dB apart, for ten and a half blocks: the
// half block at the end is not a whole block and stays out of the trace.
std::vector<int16_t> TwoTones() {
  std::vector<int16_t> samples(kSize * 21 / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = double(i) / kRate;
    const double v = 0.5 * std::sin(2 * std::numbers::pi * 750 * t + 0.3) +
                     0.05 * std::sin(2 * std::numbers::pi * 1500 * t + 1.1);
    samples[i] = static_cast<int16_t>(std::lround(32767 * v));
  }
  return samples;
}

// frequency -> trace 1 level, from the table's lines after its comment and header.
std::vector<std::pair<double, double>> Rows(const std::string& csv) {
  std::vector<std::pair<double, double>> rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line.rfind("# Sonavista spectrum; sample rate 48000 Hz; FFT size 4096", 0), 0u);
  std::getline(in, line);
  EXPECT_EQ(line, "frequency_hz,trace1_db");
  while (std::getline(in, line)) {
    const size_t comma = line.find(',');
    double hz = NAN, db = NAN;
    std::from_chars(line.data(), line.data() + comma, hz);
    std::from_chars(line.data() + comma + 1, line.data() + line.size(), db);
    rows.emplace_back(hz, db);
  }
  return rows;
}

class RecordingSpectrumTest : public ClipFiles {
 protected:
  // The window's own trace after the whole blocks of `samples`, played through its sound card.
  static std::array<double, kTraceSlots> WindowTrace(const std::vector<int16_t>& samples,
                                                     TraceMode mode) {
    AppRig rig;
    rig.startUp();
    rig.form.optNormal.setValue(mode == TraceMode::Normal);
    rig.form.optMaxhold.setValue(mode == TraceMode::MaxHold);
    rig.form.optAverage.setValue(mode == TraceMode::Average);
    EXPECT_EQ(rig.app.spectrum.FftSize, kSize);
    for (size_t start = 0; start + kSize <= samples.size(); start += kSize) {
      EXPECT_TRUE(rig.wave.deliver(std::span(samples).subspan(start, kSize)));
      EXPECT_TRUE(rig.app.ProcessPass());
    }
    return rig.app.spectrum.Trace1;
  }

  std::string RecordingCsv(const std::string& file, const AnalyzerSettings& settings,
                           long* blocks = nullptr) {
    FileWaveInput input(file);
    EXPECT_EQ(input.loadError(), "");
    RecordingSpectrum analysis;
    std::ostringstream messages;
    const long processed = analysis.Run(
        HeadlessSource{input, [&input] { return input.samplesServed(); },
                       [&input] { return input.finished(); }, input.durationSeconds(), nullptr},
        settings, false, messages, messages);
    EXPECT_EQ(messages.str(), "");
    if (blocks) *blocks = processed;
    return SpectrumCsv(analysis.display().spectrum, analysis.display().form, "now");
  }
};

TEST_F(RecordingSpectrumTest, TableMatchesTheWindowsTraceInEveryMode) {
  const std::vector<int16_t> samples = TwoTones();
  const std::string file = writeWav("two_tones.wav", samples);
  for (TraceMode mode : {TraceMode::Normal, TraceMode::MaxHold, TraceMode::Average}) {
    SCOPED_TRACE(static_cast<int>(mode));
    AnalyzerSettings settings;
    settings.mode = mode;
    long blocks = 0;
    const auto rows = Rows(RecordingCsv(file, settings, &blocks));
    EXPECT_EQ(blocks, 10);
    const auto window = WindowTrace(samples, mode);
    // Every bin from 0 to 3000 Hz, each within 0.1 dB of the window's wherever there is sound
    // (the floor between the tones is the resampler's and the rounding's, far below).
    ASSERT_EQ(rows.size(), static_cast<size_t>(3000 / kBinHz) + 1);
    int compared = 0;
    for (size_t bin = 0; bin < rows.size(); ++bin) {
      EXPECT_DOUBLE_EQ(rows[bin].first, bin * kBinHz);
      if (window[bin] < -40) continue;
      EXPECT_NEAR(rows[bin].second, window[bin], 0.1) << "bin " << bin;
      ++compared;
    }
    EXPECT_GE(compared, 2);
    // The tones stand where they were put, 20 dB apart (the average of ten blocks has not yet
    // settled from the 0 dB the trace starts at).
    const double loud = rows[64].second, soft = rows[128].second;
    if (mode != TraceMode::Average) {
      EXPECT_NEAR(loud - soft, 20, 0.1);
    }
    for (const auto& [hz, db] : rows) EXPECT_LE(db, loud) << hz;
  }
}

TEST_F(RecordingSpectrumTest, ARecordingShorterThanABlockIsOneZeroPaddedBlock) {
  std::vector<int16_t> samples = TwoTones();
  samples.resize(kSize / 2);
  long blocks = 0;
  const auto rows = Rows(RecordingCsv(writeWav("short.wav", samples), {}, &blocks));
  EXPECT_EQ(blocks, 1);
  EXPECT_GT(rows[64].second, rows[128].second + 10);
}

TEST_F(RecordingSpectrumTest, AnEmptyRecordingProcessesNoBlock) {
  long blocks = -1;
  RecordingCsv(writeWav("empty.wav", {}), {}, &blocks);
  EXPECT_EQ(blocks, 0);
}

}  // namespace
}  // namespace sv
