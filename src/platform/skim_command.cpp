/*
 * Runs a recording through the skimmer block by block and delivers the resulting report. One rate,
 * taken from the file and clamped, sets up the skimmer, the input format, the progress bar and the
 * sample positions of spots, so these must stay in step. The skimmer fills the station log as
 * blocks pass; for spots, a callback on the log also collects each call heard. The report is built
 * only after the skimmer has finished.
 */
#include "platform/skim_command.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "app/headless_adapters.h"
#include "app/skimmer_mode.h"
#include "platform/command_output.h"
#include "platform/file_wave_input.h"
#include "skimmer/skimmer.h"
#include "skimmer/station_report.h"

namespace sv {

namespace {

// Silence after the recording ends the words keyed last.
constexpr double kTailSeconds = 2.0;
constexpr int kLowestRate = 8000, kHighestRate = 192000;
constexpr std::size_t kBlock = 4096;

// Returns 0 when the file cannot be opened, which the caller treats as unreadable. Other rates are
// clamped: 4000 gives 8000, and 44100 stays as it is.
int RateOf(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return 0;
  sf_close(file);
  return std::clamp(info.samplerate, kLowestRate, kHighestRate);
}

}  // namespace

int RunSkimCommand(const SkimRequest& request, bool progress, std::ostream& out,
                   std::ostream& err) {
  // Takes the error when a path does not exist, as with a new output file; the comparison then
  // yields false instead of throwing, and the run goes on.
  std::error_code same;
  if (!request.outputPath.empty() &&
      std::filesystem::equivalent(request.file, request.outputPath, same)) {
    err << "sonavista: --output " << request.outputPath << " would replace the recording\n";
    return 2;
  }
  FileWaveInput input(request.file, 0.0, kTailSeconds);
  const int rate = input.loadError().empty() ? RateOf(request.file) : 0;
  if (rate == 0) {
    err << "sonavista: "
        << (input.loadError().empty() ? "cannot read " + request.file : input.loadError()) << "\n";
    return 1;
  }
  skimmer::StationLog log;
  // With --format spots, every call heard, in the order heard.
  std::vector<HeardCall> heard;
  if (request.format == SkimFormat::Spots)
    log.onCallHeard = [&heard, rate](const skimmer::StationEntry& station, std::int64_t sample) {
      heard.push_back(HeardCallOf(station, sample, rate));
    };
  skimmer::SkimmerOptions options;
  // Without an upper limit above 0 the skimmer's own default range stays in force.
  if (request.highHz > 0) {
    options.lowestHz = request.lowHz;
    options.highestHz = request.highHz;
  }
  skimmer::Skimmer::Made made = skimmer::Skimmer::Create(rate, log, options);
  if (!made.skimmer) {
    err << "sonavista: --band " << request.band << ": " << made.error << " (the recording is "
        << rate << " Hz)\n";
    return 2;
  }
  WaveFormat format;
  format.samplesPerSec = static_cast<uint32_t>(rate);
  format.avgBytesPerSec = format.samplesPerSec * 2;
  // Two bytes for each 16-bit sample: 8192 bytes for a block of 4096.
  std::vector<std::uint8_t> bytes(2 * kBlock);
  WaveHeader header{bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0};
  if (input.open(0, format) != kWaveOk || input.prepareHeader(header) != kWaveOk ||
      input.start() != kWaveOk) {
    err << "sonavista: " << input.loadError() << "\n";
    return 1;
  }
  ProgressBar bar(err, input.durationSeconds() + kTailSeconds, progress);
  std::vector<float> block(kBlock);
  // The buffer has to come back done from addBuffer() itself, since no event loop runs here; one
  // that does not ends the loop.
  while (!input.finished() && input.addBuffer(header) == kWaveOk &&
         (header.flags & kWaveHeaderDone)) {
    const std::size_t n = header.bytesRecorded / 2;
    for (std::size_t i = 0; i < n; ++i) {
      std::int16_t s;
      std::memcpy(&s, bytes.data() + 2 * i, 2);
      // Scales to -1 up to just below 1: -32768 becomes -1.0 and 16384 becomes 0.5.
      block[i] = static_cast<float>(s) / 32768.0f;
    }
    made.skimmer->process({block.data(), n});
    bar.show(static_cast<double>(input.samplesServed()) / rate);
  }
  // Has to precede the report, which reads what the log and the heard list hold by then.
  made.skimmer->finish();
  bar.finish();
  input.close();

  std::string report;
  if (request.format == SkimFormat::Spots) {
    std::ostringstream lines;
    PrintSkimSpots(heard, request.spots.options, lines);
    report = lines.str();
  } else {
    report = skimmer::StationReport(log.stations(), request.format == SkimFormat::Tsv
                                                        ? skimmer::ReportFormat::Tsv
                                                        : skimmer::ReportFormat::Text);
  }
  // A read error does not discard the report: both are handed over together.
  return DeliverCommandOutput(report, request.outputPath, input.readError(), out, err);
}

}  // namespace sv
