#include "cwgen/command_line.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>

#include "cwgen/morse_code.h"

namespace cwgen {
namespace {

struct NumberOption {
  const char* name;
  double Options::*field;
};

constexpr NumberOption kNumberOptions[] = {
    {"--wpm", &Options::wpm},
    {"--farnsworth", &Options::farnsworthWpm},
    {"--pitch", &Options::pitchHz},
    {"--level", &Options::levelDbfs},
    {"--snr", &Options::snrDb},
    {"--jitter", &Options::jitter},
    {"--fade", &Options::fadeDepthDb},
    {"--fade-rate", &Options::fadeRateHz},
    {"--rise", &Options::riseMs},
    {"--lead", &Options::leadInMs},
    {"--tail", &Options::tailMs},
    {"--drift", &Options::driftHzPerMinute},
    {"--qrm-offset", &Options::qrmOffsetHz},
    {"--qrm-level", &Options::qrmLevelDb},
    {"--qrm-wpm", &Options::qrmWpm},
    {"--carrier-offset", &Options::carrierOffsetHz},
    {"--carrier-level", &Options::carrierLevelDb},
    {"--crashes", &Options::crashesPerSecond},
    {"--crash-level", &Options::crashLevelDb},
};

// The whole text must be the number: "20wpm" is refused rather than read as 20.
template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc{} && stop == end;
}

// Reads the value of one option; returns an error text, empty when it was understood.
std::string ApplyOption(const std::string& name, const std::string& value, CommandLine& line) {
  if (name == "--out") {
    line.outPath = value;
    return {};
  }
  if (name == "--qrm-text") {
    line.options.qrmText = value;
    return {};
  }
  bool understood = false;
  bool known = true;
  if (name == "--rate") {
    understood = ParseNumber(value, line.options.sampleRate);
  } else if (name == "--seed") {
    understood = ParseNumber(value, line.options.seed);
  } else {
    known = false;
    for (const auto& option : kNumberOptions) {
      if (name == option.name) {
        known = true;
        understood = ParseNumber(value, line.options.*option.field);
      }
    }
  }
  if (!known) return "unknown option " + name;
  if (!understood) return name + " needs a number, not \"" + value + "\"";
  return {};
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.rfind("--", 0) != 0) {
      if (!line.text.empty()) line.text += ' ';
      line.text += arg;
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help") {
      line.help = true;
    } else if (arg == "--keyed-oscillator") {
      line.options.keyedOscillator = true;
    } else if (i + 1 == args.size()) {
      line.error = "option " + arg + " needs a value";
    } else {
      line.error = ApplyOption(arg, args[++i], line);
    }
  }
  if (!line.error.empty() || line.help) return line;
  if (line.outPath.empty()) {
    line.error = "--out FILE.wav is required";
  } else if (SplitIntoCharacters(line.text).empty()) {
    line.error = "no text to key";
  } else {
    line.error = Validate(line.options);
  }
  return line;
}

std::string UsageText(const std::string& program) {
  const Options d;
  std::ostringstream usage;
  usage << "usage: " << program
        << " [options] --out FILE.wav TEXT...\n"
           "Keys TEXT in Morse code and writes it as a 16-bit mono WAV file.\n"
           "TEXT: letters, digits, . , ? / = + - ( ) : ; ' \" @ ! $ _ \\ and spaces between\n"
           "      words; prosigns in angle brackets: <BT> <AA> <AS> <AR> <SK> <KN> <INT> <HM>\n"
           "      <VE> (the letters inside <..> run together); other characters are skipped.\n"
           "options:\n"
        << "  --wpm N          character speed in words per minute, PARIS (" << d.wpm << ")\n"
        << "  --farnsworth N   overall speed with wider gaps between characters, 0 = off ("
        << d.farnsworthWpm << ")\n"
        << "  --pitch HZ       tone frequency (" << d.pitchHz << ")\n"
        << "  --rate HZ        sample rate (" << d.sampleRate << ")\n"
        << "  --level DBFS     peak level of the tone (" << d.levelDbfs << ")\n"
        << "  --snr DB         white noise, signal-to-noise ratio in 500 Hz (none)\n"
        << "  --jitter FRAC    timing jitter, standard deviation per element (" << d.jitter << ")\n"
        << "  --fade DB        depth of slow fading, 0 = none (" << d.fadeDepthDb << ")\n"
        << "  --fade-rate HZ   fading cycles per second (" << d.fadeRateHz << ")\n"
        << "  --rise MS        rise and fall time of the keying (" << d.riseMs << ")\n"
        << "  --lead MS        silence before the text (" << d.leadInMs << ")\n"
        << "  --tail MS        silence after the text (" << d.tailMs << ")\n"
        << "  --keyed-oscillator  every mark starts at a random phase\n"
        << "  --drift HZ       pitch drift in Hz per minute (" << d.driftHzPerMinute << ")\n"
        << "  --qrm-offset HZ  a second station this far from the pitch, 0 = none ("
        << d.qrmOffsetHz << ")\n"
        << "  --qrm-level DB   its level relative to the tone (" << d.qrmLevelDb << ")\n"
        << "  --qrm-wpm N      its speed, 0 = the tone's (" << d.qrmWpm << ")\n"
        << "  --qrm-text TEXT  what it keys, over and over (\"" << d.qrmText << "\")\n"
        << "  --carrier-offset HZ  a steady carrier this far from the pitch, 0 = none ("
        << d.carrierOffsetHz << ")\n"
        << "  --carrier-level DB   its level relative to the tone (" << d.carrierLevelDb << ")\n"
        << "  --crashes N      static crashes per second, 1 to 20 ms long (" << d.crashesPerSecond
        << ")\n"
        << "  --crash-level DB crash level over the noise (" << d.crashLevelDb << ")\n"
        << "  --seed N         seed of the noise, the jitter and the crashes (" << d.seed << ")\n"
        << "  --help           show this text\n";
  return usage.str();
}

int RunCwgen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const std::string& program) {
  const CommandLine line = ParseCommandLine(args);
  if (line.help) {
    out << UsageText(program);
    return 0;
  }
  if (!line.error.empty()) {
    err << program << ": " << line.error << "\n" << UsageText(program);
    return 2;
  }
  std::size_t clipped = 0;
  const std::vector<std::int16_t> samples = Generate(line.text, line.options, &clipped);
  if (samples.empty()) {
    err << program << ": the clip would be longer than " << kMaxClipSamples << " samples\n";
    return 2;
  }
  if (clipped > 0) {
    err << program << ": warning: " << clipped << " samples clipped; lower --level\n";
  }
  if (!WriteWav(line.outPath, samples, line.options.sampleRate)) {
    err << program << ": cannot write " << line.outPath << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  out << program << ": wrote " << line.outPath << " ("
      << static_cast<double>(samples.size()) / line.options.sampleRate << " s at "
      << line.options.sampleRate << " Hz)\n";
  return 0;
}

}  // namespace cwgen
