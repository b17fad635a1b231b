// The program's command line: the input's bytes split at NUL bytes into arguments, as the
// system hands them over. Whatever was typed, the parser either refuses it with one short line
// or returns a request whose every value lies in its option's range; options of --decode never
// come with another command.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/decode_command_line.h"

namespace {

// The usage text is fixed: it is checked once, for lines that fit the terminal width it was
// wrapped for.
bool UsageFits() {
  const std::string usage = sv::UsageText();
  if (usage.empty() || usage.back() != '\n') return false;
  size_t start = 0;
  for (size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
    if (end - start > 100) return false;
  return true;
}

bool InRange(double value, double low, double high) {
  return std::isfinite(value) && value >= low && value <= high;
}

bool ValidDecode(const sv::DecodeRequest& request) {
  const sv::DecodeSettings& controls = request.options.controls;
  if (request.file.empty() || request.options.dictionaryPath.empty()) return false;
  if (!InRange(request.gainDb, -sv::kGainLimitDb, sv::kGainLimitDb)) return false;
  if (request.options.autoGain && request.gainDb != 0) return false;
  // The robust decoder has no Alt presets and no dictionary.
  if (request.options.robust &&
      (request.options.altSetup ||
       request.options.dictionaryPath != sv::HeadlessOptions{}.dictionaryPath))
    return false;
  if (controls.space && !InRange(*controls.space, 0, 90)) return false;
  if (controls.threshold && !InRange(*controls.threshold, 0, 1000)) return false;
  if (controls.lockFreq && !InRange(controls.lockFreq->hz, sv::kLowestLockHz, sv::kHighestLockHz))
    return false;
  if (controls.lockSpeedWpm &&
      !InRange(*controls.lockSpeedWpm, sv::kSlowestLockWpm, sv::kFastestLockWpm))
    return false;
  return true;
}

// What the analyzer is handed: one of the nine sizes, a range inside half the rate, an output.
bool ValidSpectrum(const sv::SpectrumRequest& request) {
  const sv::AnalyzerSettings& s = request.settings;
  if (request.file.empty() || (request.csvPath.empty() && request.pngPath.empty())) return false;
  if (s.samples < 64 || s.samples > 16384 || (s.samples & (s.samples - 1)) != 0) return false;
  if (!InRange(s.rate, 1000, 192000)) return false;
  if (!InRange(s.fMinHz, 0, s.fMaxHz) || s.fMinHz == s.fMaxHz || s.fMaxHz > s.rate / 2.0)
    return false;
  return InRange(s.refDb, -60, 60) && InRange(s.dbPerDiv, 2, 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool usageFits = UsageFits();
  if (!usageFits) std::abort();

  std::vector<std::string> args;
  if (size > 0) {
    args.emplace_back();
    for (size_t i = 0; i < size; ++i) {
      if (data[i] == 0)
        args.emplace_back();
      else
        args.back() += static_cast<char>(data[i]);
    }
  }
  const sv::CommandLine line = sv::ParseCommandLine(args);

  if (!line.error.empty()) {
    // One line, short enough to read next to the usage, whatever the arguments held.
    if (line.error.size() > 200) std::abort();
    for (const char c : line.error)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
    return 0;
  }
  if (line.command == sv::Command::Decode) {
    if (!ValidDecode(line.decode)) std::abort();
  } else if (line.decode != sv::DecodeRequest{}) {
    std::abort();  // a decode option was taken without --decode
  }
  if (line.command == sv::Command::Spectrum) {
    if (!ValidSpectrum(line.spectrum)) std::abort();
  } else if (line.spectrum != sv::SpectrumRequest{}) {
    std::abort();  // a spectrum option was taken without --spectrum
  }
  return 0;
}
