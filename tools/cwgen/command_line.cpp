/*
 * Turns the arguments of a Morse tone generator into settings, has the clip generated and writes
 * it as a WAV file. ParseCommandLine walks the arguments once and passes each option that takes a
 * value to ApplyOption, which finds the field to fill by name, mostly through two tables. Errors
 * travel as strings, where empty means success; the first one ends the parse and lands in
 * CommandLine::error. RunCwgen acts on help first, then on the error, and only then generates and
 * writes. The usage text takes most of its defaults from a default-constructed Options, so those
 * follow the struct.
 */
#include "cwgen/command_line.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>

#include "cwgen/morse_code.h"

namespace cwgen {
namespace {

// A pointer to member reaches only the fields directly in Options; numbers in nested settings go
// through GroupedOption.
struct NumberOption {
  const char* name;
  double Options::*field;
};

// A new plain number needs a row here and a line in UsageText, which does not read this table.
// Ranges are not checked on the way in; Validate judges the finished set.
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
    {"--bug", &Options::bugDashRatio},
    {"--chirp", &Options::chirpHz},
    {"--chirp-settle", &Options::chirpSettleMs},
    {"--answer-pause", &Options::answerPauseMs},
    {"--answer-offset", &Options::answerOffsetHz},
    {"--answer-wpm", &Options::answerWpm},
    {"--answer-level", &Options::answerLevelDb},
};

// Numbers inside the grouped settings of the channel and the AGC.
struct GroupedOption {
  const char* name;
  // Returns the address of a field inside the Options passed in, so the pointer is good only as
  // long as that object. The lambdas in the table capture nothing, which lets them convert to this
  // plain function type.
  double* (*field)(Options&);
};

constexpr GroupedOption kGroupedOptions[] = {
    {"--spread", [](Options& o) { return &o.channel.spreadHz; }},
    {"--delay", [](Options& o) { return &o.channel.delayMs; }},
    {"--agc-attack", [](Options& o) { return &o.agc.attackMs; }},
    {"--agc-decay", [](Options& o) { return &o.agc.decayMs; }},
    {"--agc-hang", [](Options& o) { return &o.agc.hangMs; }},
};

// The options that name one of a few choices.
std::string ApplyChoice(const std::string& name, const std::string& value, Options& options) {
  if (name == "--channel") {
    for (const auto& preset : kWattersonPresets) {
      if (value == preset.name) {
        // The preset replaces the whole channel group, so order matters: "--channel good --spread
        // 3" keeps the preset's delay with a spread of 3, while "--spread 3 --channel good" loses
        // the 3.
        options.channel = preset.settings;
        return {};
      }
    }
    // The names in this message are written by hand and have to be kept in step with the presets.
    return "unknown channel \"" + value + "\" (good, moderate, poor or flutter)";
  }
  // ApplyOption sends only --channel and --receiver here, so whatever gets this far is a receiver
  // filter. A third option of this kind needs a branch of its own above.
  if (value == "ssb") {
    options.receiverFilter = ReceiverFilter::kSsb;
  } else if (value == "cw") {
    options.receiverFilter = ReceiverFilter::kCw;
  } else if (value == "none") {
    options.receiverFilter = ReceiverFilter::kNone;
  } else {
    return "unknown receiver filter \"" + value + "\" (ssb, cw or none)";
  }
  return {};
}

// The whole text must be the number: "20wpm" is refused rather than read as 20.
template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  // from_chars ignores the locale and takes neither leading blanks nor a plus sign: "-6" and "0.5"
  // are read as doubles, "+6" is refused.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Both checks are needed. "20wpm" converts without error but stops at the w, while a number too
  // large for the type is consumed to its end and only the error shows it. After "20wpm" the value
  // already holds 20, so a caller must not use it when this returns false.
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
  if (name == "--answer") {
    line.options.answerText = value;
    return {};
  }
  if (name == "--channel" || name == "--receiver") return ApplyChoice(name, value, line.options);
  // Two flags keep a misspelt option apart from a bad number, so that each gets its own message.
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
    for (const auto& option : kGroupedOptions) {
      if (name == option.name) {
        known = true;
        understood = ParseNumber(value, *option.field(line.options));
      }
    }
  }
  // This test comes first because an unknown name leaves understood false as well and would
  // otherwise be told that it needs a number.
  if (!known) return "unknown option " + name;
  if (!understood) return name + " needs a number, not \"" + value + "\"";
  return {};
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool optionsEnded = false;
  // Stopping at the first error keeps a later argument from overwriting its message.
  for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
    const std::string& arg = args[i];
    // Only a double dash at the very start makes an option, so "-5" standing alone is text to key.
    // After a lone "--" even "--wpm" is text.
    if (optionsEnded || arg.rfind("--", 0) != 0) {
      if (!line.text.empty()) line.text += ' ';
      line.text += arg;
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help") {
      // The loop goes on after this, yet RunCwgen looks at help before the error: "--help --bogus
      // 1" shows the help, while "--bogus 1 --help" stops at the error and never gets here.
      line.help = true;
    } else if (arg == "--keyed-oscillator") {
      line.options.keyedOscillator = true;
    } else if (arg == "--agc") {
      // Only this switch turns the AGC on; the --agc-attack, --agc-decay and --agc-hang values
      // merely fill in its times.
      line.options.agc.on = true;
    } else if (i + 1 == args.size()) {
      // Options without a value have to be matched above this branch, or they would be refused as
      // the last argument and swallow their neighbour anywhere else.
      line.error = "option " + arg + " needs a value";
    } else {
      // The next argument is the value whatever it looks like, so "--level -6" works and "--wpm
      // --agc" complains that --agc is no number. arg is a reference bound before the increment
      // and still names the option.
      line.error = ApplyOption(arg, args[++i], line);
    }
  }
  // With --help the checks below are skipped, so asking for help does not require --out or a text.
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
  // The figures printed from d follow the struct. The "(none)" entries and the channel and filter
  // figures are plain text and need changing by hand.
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
        << "  --bug RATIO      bug keying: machine dots, hand-timed dashes RATIO dots long and\n"
           "                   gaps with the spread of --jitter, 0 = off ("
        << d.bugDashRatio << ")\n"
        << "  --chirp HZ       every mark starts this far above the pitch, 0 = none (" << d.chirpHz
        << ")\n"
        << "  --chirp-settle MS  time in which the chirp settles to 5 % (" << d.chirpSettleMs
        << ")\n"
        << "  --channel NAME   Watterson two-path fading, CCIR 520: good (0.1 Hz, 0.5 ms),\n"
           "                   moderate (0.5 Hz, 1 ms), poor (1 Hz, 2 ms), flutter (10 Hz,\n"
           "                   0.5 ms); --snr then takes the mean key-down power\n"
        << "  --spread HZ      the channel's frequency spread (2 sigma), 0 = none ("
        << d.channel.spreadHz << ")\n"
        << "  --delay MS       the delay of its second path (" << d.channel.delayMs << ")\n"
        << "  --receiver F     receiver filter on signal and noise: ssb (300-2700 Hz), cw\n"
           "                   (500 Hz round the pitch) or none (none)\n"
        << "  --agc            the receiver's AGC, after the filter\n"
        << "  --agc-attack MS  its attack time constant (" << d.agc.attackMs << ")\n"
        << "  --agc-decay MS   its decay time constant (" << d.agc.decayMs << ")\n"
        << "  --agc-hang MS    how long it holds the gain before decaying (" << d.agc.hangMs
        << ")\n"
        << "  --answer TEXT    a QSO turn: a second station then keys TEXT (none)\n"
        << "  --answer-pause MS   the silence before it answers (" << d.answerPauseMs << ")\n"
        << "  --answer-offset HZ  its pitch relative to the tone (" << d.answerOffsetHz << ")\n"
        << "  --answer-wpm N      its speed, 0 = the tone's (" << d.answerWpm << ")\n"
        << "  --answer-level DB   its level relative to the tone (" << d.answerLevelDb << ")\n"
        << "  --seed N         seed of the noise, the jitter, the crashes and the fading ("
        << d.seed << ")\n"
        << "  --help           show this text\n";
  return usage.str();
}

int RunCwgen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const std::string& program) {
  const CommandLine line = ParseCommandLine(args);
  // Help that was asked for goes to out with status 0; the same text after an error goes to err
  // with status 2.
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
  // Generate returns nothing for invalid options or for too long a clip. The options already
  // passed Validate in the parse, so the length is the refusal left to report.
  if (samples.empty()) {
    err << program << ": the clip would be longer than " << kMaxClipSamples << " samples\n";
    return 2;
  }
  // Clipping only warns: the file is still written and the status stays 0.
  if (clipped > 0) {
    err << program << ": warning: " << clipped << " samples clipped; lower --level\n";
  }
  if (!WriteWav(line.outPath, samples, line.options.sampleRate)) {
    err << program << ": cannot write " << line.outPath << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  // The cast keeps the fraction of the duration: 12000 samples at 8000 Hz print as 1.5 s.
  out << program << ": wrote " << line.outPath << " ("
      << static_cast<double>(samples.size()) / line.options.sampleRate << " s at "
      << line.options.sampleRate << " Hz)\n";
  return 0;
}

}  // namespace cwgen
