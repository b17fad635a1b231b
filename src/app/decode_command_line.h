// The program's command line: which command to run and with what, or why the arguments make no
// sense. A pure function of the argument list, so it can be tested and fuzzed on its own.
#pragma once

#include <string>
#include <vector>

#include "app/analyzer_settings.h"
#include "app/headless_runner.h"
#include "app/skim_spot_options.h"

namespace sv {

enum class Command {
  Window,    // no arguments: the desktop window
  Help,      // print the usage
  Decode,    // decode a recording without a window
  Version,   // print the name and version
  DataHome,  // the desktop window, in the per-user folder (the desktop launcher's way)
  Spectrum,  // a recording's spectrum as a table and/or a picture, without a window
  Skim,      // every CW station of a recording decoded at once, without a window
};

struct DecodeRequest {
  std::string file;
  std::string outputPath;  // empty: the text goes to standard output
  double gainDb = 0;       // unless options.autoGain
  HeadlessOptions options;
  bool operator==(const DecodeRequest&) const = default;
};

struct SpectrumRequest {
  std::string file;
  std::string csvPath;  // empty: no table
  std::string pngPath;  // empty: no picture
  AnalyzerSettings settings;
  bool operator==(const SpectrumRequest&) const = default;
};

enum class SkimFormat { Text, Tsv, Spots };

struct SkimRequest {
  std::string file;
  std::string outputPath;         // empty: the report goes to standard output
  std::string band;               // --band as given
  double lowHz = 0, highHz = 0;   // --band read; both 0: the skimmer's whole band
  SkimFormat format = SkimFormat::Text;
  SkimSpotRequest spots;  // with --format spots: the dial and the spotter
  bool operator==(const SkimRequest&) const = default;
};

struct CommandLine {
  Command command = Command::Window;
  DecodeRequest decode;
  SpectrumRequest spectrum;
  SkimRequest skim;
  // Why the arguments were refused, in one line; empty when they were understood.
  std::string error;
  bool operator==(const CommandLine&) const = default;
};

// Reads the arguments (without the program name). Every option takes its value from the next
// argument; an argument that starts with "--" is never taken as a value. An option given twice
// keeps its last value. Numbers are plain decimals (an optional sign, digits, a decimal point)
// and must lie in the option's range; "50x", "nan" and "inf" are refused.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The usage text: commands, then every option with its range and the window's value.
std::string UsageText();

}  // namespace sv
