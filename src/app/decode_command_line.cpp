/*
 * Turns the program's arguments into a CommandLine and writes the usage text, both from one table
 * of options. The parser first looks for the command, then reads the arguments from left to right,
 * checks each value against its row and stores it through the row's set function. Only then does
 * it check that the options belong to the command and agree with each other, so options may stand
 * before or after their command. Errors travel as one-line strings in which empty means success,
 * and the first one ends the parse.
 */
#include "app/decode_command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "core/numbers.h"

namespace sv {

namespace {

using CommandSet = unsigned;
// Gives each command its own bit, so that one row can serve several commands, as --output does
// with kDecode | kSkim, and membership is a single mask test. The enumerators must stay below the
// number of bits in an unsigned.
constexpr CommandSet Bit(Command command) {
  return 1u << static_cast<unsigned>(command);
}

enum class ValueKind {
  None,    // a switch
  Whole,   // a whole number in [min, max]
  Number,  // a decimal number in [min, max]
  Gain,    // a decimal number in [min, max] or "auto"
  Text,    // a file name
  Choice,  // one of the words in valueName, separated by '|'; number is its index
};

// An option's value once it has been read.
struct Value {
  // Also carries the index of a Choice: "maxhold" out of "normal|maxhold|average" arrives as 1.
  double number = 0;
  bool automatic = false;
  std::string text;
};

// One row per option: adding an option or a command is adding a row. A row with `selects`
// chooses the command; the others belong to the commands in `commands`.
struct OptionSpec {
  std::string_view name;
  std::string_view alias;  // a second name, not shown in the usage
  ValueKind kind = ValueKind::None;
  std::string_view valueName;  // as the usage shows it
  // Both ends are allowed. Only Whole, Number and Gain look at them; the other kinds leave them at
  // 0.
  double min = 0, max = 0;
  std::string_view help;
  std::string_view windowValue;  // the control's value in the window, for the usage
  std::optional<Command> selects;
  // Stays 0 in a row with `selects`: the parser never tests such a row against the command, and
  // Find reaches it by its name alone.
  CommandSet commands = 0;
  // Acts only on the window's own decoder: refused together with --robust.
  bool ownDecoderOnly = false;
  // Runs only after ReadValue has accepted the value, so it may convert the number without
  // checking it again. The parser calls it without a null test, so a row with nothing to store
  // still needs an empty function.
  void (*set)(const Value&, CommandLine&) = nullptr;
};

// Counted in bytes, which equals columns as long as the help texts are ASCII.
constexpr size_t kUsageWidth = 100;
constexpr CommandSet kDecode = Bit(Command::Decode);
constexpr CommandSet kSpectrum = Bit(Command::Spectrum);
constexpr CommandSet kSkim = Bit(Command::Skim);

// The sizes the Samples box offers, and the rates a recording can be analysed at.
constexpr int kSmallestFft = 64;
// Both FFT limits serve twice: as the range of --samples, and as the ends of the doubling loop in
// SpectrumRequestError that admits only the offered sizes.
constexpr int kLargestFft = 16384;
constexpr int kLowestRate = 1000;
// Half of this, 96000, is also the upper limit of --fmin, --fmax and --band.
constexpr int kHighestRate = 192000;

DecodeSettings& Controls(CommandLine& line) {
  return line.decode.options.controls;
}

// Each row names only the fields it uses; GCC 12 warns about the others although they have their
// defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
const OptionSpec kOptions[] = {
    // Commands.
    {.name = "--decode",
     .kind = ValueKind::Text,
     .valueName = "FILE",
     .help = "decode the CW in a recording (WAV, FLAC, OGG) and print the text",
     .selects = Command::Decode,
     .set = [](const Value& v, CommandLine& line) { line.decode.file = v.text; }},
    {.name = "--spectrum",
     .kind = ValueKind::Text,
     .valueName = "FILE",
     .help = "run the analyzer over a whole recording (WAV, FLAC, OGG) and write its final trace "
             "as a table (--csv) and/or a picture of the plot (--png)",
     .selects = Command::Spectrum,
     .set = [](const Value& v, CommandLine& line) { line.spectrum.file = v.text; }},
    {.name = "--skim",
     .kind = ValueKind::Text,
     .valueName = "FILE",
     .help = "decode every CW station in a recording (WAV, FLAC, OGG) at once, as the Skimmer "
             "window does, and print one line per station: pitch, call sign if heard, speed, "
             "SNR and its text",
     .selects = Command::Skim,
     .set = [](const Value& v, CommandLine& line) { line.skim.file = v.text; }},
    {.name = "--help",
     .alias = "-h",
     .kind = ValueKind::None,
     .help = "show this text",
     .selects = Command::Help,
     .set = [](const Value&, CommandLine&) {}},
    {.name = "--version",
     .kind = ValueKind::None,
     .help = "print the name and version",
     .selects = Command::Version,
     .set = [](const Value&, CommandLine&) {}},
    {.name = "--data-home",
     .kind = ValueKind::None,
     .help = "open the window in the per-user folder (the desktop launcher's way): "
             "$XDG_DATA_HOME/sonavista or ~/.local/share/sonavista, created when missing",
     .selects = Command::DataHome,
     .set = [](const Value&, CommandLine&) {}},

    // How the recording is read and where the text goes.
    {.name = "--alt",
     .kind = ValueKind::None,
     .help = "use the \"Alt Decode Setup\" presets: 128 samples at 11025 Hz",
     .commands = kDecode,
     .ownDecoderOnly = true,
     .set = [](const Value&, CommandLine& line) { line.decode.options.altSetup = true; }},
    {.name = "--robust",
     .kind = ValueKind::None,
     .help = "check \"Robust decoder\": the decoder for weak, fading, crowded and hand-sent "
             "signals. --space scales the word gap it learns from the sender by N / 30; the "
             "locks, the filter and the speed act on it as on the window; those marked "
             "\"Not with --robust\" and --gain auto are refused",
     .windowValue = "unchecked",
     .commands = kDecode,
     .set = [](const Value&, CommandLine& line) { line.decode.options.robust = true; }},
    {.name = "--dict",
     .kind = ValueKind::Text,
     .valueName = "FILE",
     .help = "dictionary file",
     .windowValue = "dict.txt in the working folder",
     .commands = kDecode,
     .ownDecoderOnly = true,
     .set = [](const Value& v, CommandLine& line) { line.decode.options.dictionaryPath = v.text; }},
    {.name = "--gain",
     .kind = ValueKind::Gain,
     .valueName = "DB|auto",
     .min = -kGainLimitDb,
     .max = kGainLimitDb,
     .help = "scale the recording by DB decibels; auto: measure the keyed tone, put it where the "
             "threshold line expects a clean signal and say which gain that took",
     .windowValue = "0",
     .commands = kDecode,
     .set =
         [](const Value& v, CommandLine& line) {
           // Both fields are written each time so that the last --gain wins completely: "--gain 6
           // --gain auto" leaves no 6 dB behind, and "--gain auto --gain 6" turns the measuring
           // off again.
           line.decode.options.autoGain = v.automatic;
           line.decode.gainDb = v.automatic ? 0 : v.number;
         }},
    {.name = "--output",
     .kind = ValueKind::Text,
     .valueName = "FILE",
     .help = "write the text to FILE instead of standard output; FILE is replaced whole or not "
             "at all",
     .commands = kDecode | kSkim,
     .set = [](const Value& v, CommandLine& line) { line.decode.outputPath = v.text; }},

    // The skimmer's options.
    {.name = "--band",
     .kind = ValueKind::Text,
     .valueName = "LO-HI",
     .help = "listen only from LO to HI Hz, as 300-2700",
     .windowValue = "150 Hz to 0.45 times the recording's rate",
     .commands = kSkim,
     .set = [](const Value& v, CommandLine& line) { line.skim.band = v.text; }},
    {.name = "--format",
     .kind = ValueKind::Choice,
     .valueName = "text|tsv|spots",
     .help = "the report as aligned text, as a tab-separated table with the header row "
             "pitch_hz, call, wpm, snr_db, text, or as the DX-cluster spot lines the Skimmer "
             "window's spot server would have sent",
     .windowValue = "text",
     .commands = kSkim,
     .set =
         [](const Value& v, CommandLine& line) {
           // The index of the word becomes the enumerator directly, so the words in valueName must
           // stay in the order of SkimFormat.
           line.skim.format = static_cast<SkimFormat>(int(v.number));
         }},
    {.name = "--dial",
     .kind = ValueKind::Number,
     .valueName = "KHZ",
     .min = 1,
     .max = 10000000,
     .help = "with --format spots: the receiver's dial frequency in kHz",
     .commands = kSkim,
     .set =
         [](const Value& v, CommandLine& line) {
           line.skim.spots.options.dialKhz = v.number;
           // dialGiven records this option alone, while anyGiven is shared by all the spot
           // options. FinishSkimSpotRequest gets both once the whole line has been read.
           line.skim.spots.dialGiven = line.skim.spots.anyGiven = true;
         }},
    {.name = "--mode",
     .kind = ValueKind::Choice,
     .valueName = "cw|cwr|usb|lsb",
     .help = "the receiver's mode, for the RF frequency of each station",
     .windowValue = "cw",
     .commands = kSkim,
     .set =
         [](const Value& v, CommandLine& line) {
           // This list must follow the order of the words in valueName: "usb" has index 2 and
           // picks RigMode::USB. The remainder keeps the index inside the array.
           constexpr RigMode kModes[] = {RigMode::CW, RigMode::CWR, RigMode::USB, RigMode::LSB};
           line.skim.spots.options.mode = kModes[int(v.number) % 4];
           line.skim.spots.anyGiven = true;
         }},
    {.name = "--cw-pitch",
     .kind = ValueKind::Number,
     .valueName = "HZ",
     .min = 100,
     .max = 3000,
     .help = "the receiver's CW pitch: a station there is on the dial",
     .windowValue = "600",
     .commands = kSkim,
     .set =
         [](const Value& v, CommandLine& line) {
           line.skim.spots.options.cwPitchHz = v.number;
           line.skim.spots.anyGiven = true;
         }},
    {.name = "--own-call",
     .kind = ValueKind::Text,
     .valueName = "CALL",
     .help = "the spotter's call in the spot lines",
     .windowValue = "NOCALL",
     .commands = kSkim,
     .set =
         [](const Value& v, CommandLine& line) {
           line.skim.spots.ownCall = v.text;
           line.skim.spots.anyGiven = true;
         }},
    {.name = "--start",
     .kind = ValueKind::Text,
     .valueName = "HHMM",
     .help = "the recording's start in UTC, for the spots' times",
     .windowValue = "0000",
     .commands = kSkim,
     .set =
         [](const Value& v, CommandLine& line) {
           // Kept as typed; at this point the text is only known not to be empty.
           line.skim.spots.start = v.text;
           line.skim.spots.anyGiven = true;
         }},

    // The decode-mode controls.
    {.name = "--space",
     .kind = ValueKind::Whole,
     .valueName = "N",
     .min = 0,
     .max = 90,
     .help = "word gap, the \"S p a c e\" slider: a word ends after N / 10 dots of silence",
     .windowValue = "30",
     .commands = kDecode,
     .set = [](const Value& v, CommandLine& line) { Controls(line).space = int(v.number); }},
    {.name = "--threshold",
     .kind = ValueKind::Whole,
     .valueName = "N",
     .min = 0,
     .max = 1000,
     .help = "the red threshold line, in plot units from the top",
     .windowValue = "880",
     .commands = kDecode,
     .ownDecoderOnly = true,
     .set = [](const Value& v, CommandLine& line) { Controls(line).threshold = int(v.number); }},
    {.name = "--agc",
     .kind = ValueKind::None,
     .help = "AGC on: the detector moves the threshold line itself",
     .windowValue = "off",
     .commands = kDecode,
     .ownDecoderOnly = true,
     .set = [](const Value&, CommandLine& line) { Controls(line).agc = true; }},
    {.name = "--lock-freq",
     .kind = ValueKind::Number,
     .valueName = "HZ",
     .min = kLowestLockHz,
     .max = kHighestLockHz,
     .help =
         "tune the detector to a tone of HZ and lock it there, as a left click on Lock Freq does",
     .windowValue = "unlocked, following the strongest tone",
     .commands = kDecode,
     .set =
         [](const Value& v, CommandLine& line) {
           // The flag tells the two locks apart: false here, true for --lock-freq-narrow. Both
           // options write the same field, so if both are given the later one replaces the
           // earlier.
           Controls(line).lockFreq = FrequencyLock{v.number, false};
         }},
    {.name = "--lock-freq-narrow",
     .kind = ValueKind::Number,
     .valueName = "HZ",
     .min = kLowestLockHz,
     .max = kHighestLockHz,
     .help = "the same as a right click: the narrow lock, which latches the detector to one bin",
     .windowValue = "unlocked",
     .commands = kDecode,
     .set =
         [](const Value& v, CommandLine& line) {
           Controls(line).lockFreq = FrequencyLock{v.number, true};
         }},
    {.name = "--filter",
     .kind = ValueKind::None,
     .help = "Filter on: the detector listens to +-5 Hz around the centre, not +-100 Hz",
     .windowValue = "off",
     .commands = kDecode,
     .set = [](const Value&, CommandLine& line) { Controls(line).filter = true; }},
    {.name = "--lock-speed",
     .kind = ValueKind::Number,
     .valueName = "WPM",
     .min = kSlowestLockWpm,
     .max = kFastestLockWpm,
     .help = "set the speed to WPM words per minute and hold it there, as Lock Speed does",
     .windowValue = "unlocked, following the sender",
     .commands = kDecode,
     .set = [](const Value& v, CommandLine& line) { Controls(line).lockSpeedWpm = v.number; }},
    {.name = "--separate",
     .kind = ValueKind::None,
     .help = "check \"Seperate\": end a word as soon as it spells a dictionary word",
     .windowValue = "unchecked",
     .commands = kDecode,
     .ownDecoderOnly = true,
     .set = [](const Value&, CommandLine& line) { Controls(line).separate = true; }},
    {.name = "--no-gather",
     .kind = ValueKind::None,
     .help = "uncheck \"Gather\": no repairs, no joining of fragments into dictionary words",
     .windowValue = "checked",
     .commands = kDecode,
     .ownDecoderOnly = true,
     .set = [](const Value&, CommandLine& line) { Controls(line).noGather = true; }},

    // The analyzer's controls for --spectrum.
    {.name = "--samples",
     .kind = ValueKind::Whole,
     .valueName = "N",
     .min = kSmallestFft,
     .max = kLargestFft,
     .help = "FFT size, one of the Samples box's 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384",
     .windowValue = "4096",
     .commands = kSpectrum,
     .set = [](const Value& v,
               CommandLine& line) { line.spectrum.settings.samples = int(v.number); }},
    {.name = "--rate",
     .kind = ValueKind::Whole,
     .valueName = "HZ",
     .min = kLowestRate,
     .max = kHighestRate,
     .help = "sample rate the recording is resampled to before the transform",
     .windowValue = "48000",
     .commands = kSpectrum,
     .set = [](const Value& v, CommandLine& line) { line.spectrum.settings.rate = int(v.number); }},
    {.name = "--mode",
     .kind = ValueKind::Choice,
     .valueName = "normal|maxhold|average",
     .help = "trace mode: the last block, the highest level of every block, or the running "
             "average with the window's weight",
     .windowValue = "normal",
     .commands = kSpectrum,
     .set =
         [](const Value& v, CommandLine& line) {
           // Relies on the words in valueName standing in the order of TraceMode: Normal 0,
           // MaxHold 1, Average 2.
           line.spectrum.settings.mode = static_cast<TraceMode>(int(v.number));
         }},
    {.name = "--fmin",
     .kind = ValueKind::Number,
     .valueName = "HZ",
     .min = 0,
     .max = kHighestRate / 2,
     .help = "Freq-Min, the left edge of the plot and the lowest bin in the table",
     .windowValue = "0",
     .commands = kSpectrum,
     .set = [](const Value& v, CommandLine& line) { line.spectrum.settings.fMinHz = v.number; }},
    {.name = "--fmax",
     .kind = ValueKind::Number,
     .valueName = "HZ",
     .min = 0,
     .max = kHighestRate / 2,
     .help = "Freq-Max, the right edge of the plot and the highest bin in the table; at most "
             "half the rate",
     .windowValue = "3000",
     .commands = kSpectrum,
     .set = [](const Value& v, CommandLine& line) { line.spectrum.settings.fMaxHz = v.number; }},
    {.name = "--ref",
     .kind = ValueKind::Whole,
     .valueName = "DB",
     .min = -60,
     .max = 60,
     .help = "reference level, the Ref scroll bar",
     .windowValue = "0",
     .commands = kSpectrum,
     .set = [](const Value& v,
               CommandLine& line) { line.spectrum.settings.refDb = int(v.number); }},
    {.name = "--dbdiv",
     .kind = ValueKind::Whole,
     .valueName = "DB",
     .min = 2,
     .max = 10,
     .help = "decibels per division, the dB/div scroll bar",
     .windowValue = "10",
     .commands = kSpectrum,
     .set = [](const Value& v,
               CommandLine& line) { line.spectrum.settings.dbPerDiv = int(v.number); }},
    {.name = "--csv",
     .kind = ValueKind::Text,
     .valueName = "FILE",
     .help = "write the trace as a table: frequency in Hz and level in dB per bin of the range; "
             "FILE is replaced whole or not at all",
     .commands = kSpectrum,
     .set = [](const Value& v, CommandLine& line) { line.spectrum.csvPath = v.text; }},
    {.name = "--png",
     .kind = ValueKind::Text,
     .valueName = "FILE",
     .help = "write the plot as the window draws it (graticule, threshold and cross lines, "
             "trace) as a PNG picture; FILE is replaced whole or not at all",
     .commands = kSpectrum,
     .set = [](const Value& v, CommandLine& line) { line.spectrum.pngPath = v.text; }},
};
#pragma GCC diagnostic pop

// The row of an option; where two commands name an option alike (--mode), the row of
// `command`'s.
const OptionSpec* Find(std::string_view name, std::optional<Command> command = std::nullopt) {
  // Remembers the first row with the name in case none belongs to the command. "--mode" with
  // --spectrum passes over the skimmer's row and returns the analyzer's; with --decode neither
  // fits, so the skimmer's row comes back and the parser can answer "--mode needs --skim FILE"
  // instead of calling the option unknown.
  const OptionSpec* found = nullptr;
  for (const OptionSpec& option : kOptions) {
    // The test for an empty alias matters when an argument is itself empty: without it, "" would
    // equal the missing alias of the first row and be taken for that option.
    if (option.name != name && (option.alias.empty() || option.alias != name)) continue;
    if (!command || (option.commands & Bit(*command))) return &option;
    if (!found) found = &option;
  }
  return found;
}

// Gives a command as the user types it, with its value name, such as "--decode FILE" or "--help".
// Rows without `selects` never compare equal to a command. Command::Window has no row and yields
// an empty string.
std::string CommandFlag(Command command) {
  for (const OptionSpec& option : kOptions) {
    if (option.selects == command) {
      std::string flag(option.name);
      if (!option.valueName.empty()) flag += " " + std::string(option.valueName);
      return flag;
    }
  }
  return {};
}

// The whole text must be a finite decimal number: "50x", "", "1e3", "nan" and "inf" are not.
std::optional<double> DecimalNumber(std::string_view text) {
  // std::from_chars accepts a minus sign but no plus, so one leading plus is removed: "+5" reads
  // as 5. "+-5" keeps its plus and therefore fails, as does a "+" alone.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  // Comparing `stop` with `end` refuses anything left over: in "50x" reading stops at the x, and
  // in "1e3" at the e, because the fixed format takes no exponent. std::from_chars does understand
  // "inf" and "nan", so those need the separate finiteness test.
  if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::string RangeText(const OptionSpec& option) {
  return NumberText(option.min) + " to " + NumberText(option.max);
}

// An argument quoted in a message, which must stay one short line whatever was typed.
std::string Quoted(std::string_view text) {
  constexpr size_t kLongest = 60;
  // The limit counts bytes. If byte 60 is the second byte of a two-byte character, the cut moves
  // back to 59 and the whole character is left out.
  size_t cut = std::min(text.size(), kLongest);
  // A cut inside a UTF-8 character moves back to its first byte: the terminal gets whole ones.
  while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80)
    --cut;
  // Control characters, line breaks and tabs among them, become '?' so that they cannot split the
  // message or steer the terminal. Bytes from 0x80 up pass unchanged, which keeps UTF-8 file names
  // readable.
  std::string quoted = "'";
  for (const char c : text.substr(0, cut))
    quoted += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  return quoted + (cut < text.size() ? "...'" : "'");
}

// Reads the value of `option` from `text`; returns an error, empty when it was understood.
std::string ReadValue(const OptionSpec& option, const std::string& text, Value& value) {
  const std::string name(option.name);
  // `value` is written only when the text was accepted; on an error it keeps its defaults. The
  // limits and words in the messages come from the row, so changing a row changes its messages
  // too.
  switch (option.kind) {
    case ValueKind::None:
      return {};
    case ValueKind::Text:
      if (text.empty()) return name + " needs a file name";
      value.text = text;
      return {};
    case ValueKind::Choice: {
      // Cuts one word after another off the front and counts them. For "spots" in "text|tsv|spots"
      // the first two comparisons fail and index 2 is stored. After the last word there is no bar,
      // so the rest becomes empty and the loop ends. The comparison is exact, including case.
      std::string_view choices = option.valueName;
      for (int index = 0; !choices.empty(); ++index) {
        const size_t bar = choices.find('|');
        if (choices.substr(0, bar) == text) {
          value.number = index;
          return {};
        }
        choices = bar == std::string_view::npos ? std::string_view{} : choices.substr(bar + 1);
      }
      return name + " takes one of " + std::string(option.valueName) + ", not " + Quoted(text);
    }
    case ValueKind::Gain:
      if (text == "auto") {
        value.automatic = true;
        return {};
      }
      // Anything but "auto" is read as an ordinary decimal number with the same range check.
      [[fallthrough]];
    case ValueKind::Whole:
    case ValueKind::Number: {
      const std::optional<double> number = DecimalNumber(text);
      const bool whole = option.kind == ValueKind::Whole;
      // Wholeness is judged by value, not by spelling: "12.0" passes for a Whole and "12.5" does
      // not. The set functions that convert with int() depend on this check and on the range.
      if (number && *number >= option.min && *number <= option.max &&
          (!whole || *number == std::floor(*number))) {
        value.number = *number;
        return {};
      }
      std::string wanted = whole ? "a whole number from " : "a number from ";
      wanted += RangeText(option);
      if (option.kind == ValueKind::Gain)
        wanted = "a number of decibels from " + RangeText(option) + " or 'auto'";
      return name + " takes " + wanted + ", not " + Quoted(text);
    }
  }
  return {};
}

// What makes a --spectrum request impossible, in one line; empty when it can run.
std::string SpectrumRequestError(const SpectrumRequest& request) {
  // Holds the checks that involve more than one option or that a plain range cannot express. It
  // must run after all arguments have been read, since the fields it compares can be given in any
  // order or left at their defaults.
  const AnalyzerSettings& s = request.settings;
  bool sizeOffered = false;
  // Doubling from 64 to 16384 visits exactly the nine offered sizes. A number such as 1000 lies
  // within the range of --samples and is refused only here.
  for (int size = kSmallestFft; size <= kLargestFft; size *= 2) sizeOffered |= s.samples == size;
  if (!sizeOffered)
    return "--samples takes one of 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, not " +
           NumberText(s.samples);
  // Equal limits are refused as well, since they would leave a plot without width.
  if (!(s.fMinHz < s.fMaxHz))
    return "--fmin " + NumberText(s.fMinHz) + " must lie below --fmax " + NumberText(s.fMaxHz);
  // Dividing by 2.0 keeps the half of an odd rate: 11025 Hz allows up to 5512.5. Defaults count
  // too, so "--rate 4000" without --fmax is refused, because the default of 3000 lies above 2000.
  if (s.fMaxHz > s.rate / 2.0)
    return "--fmax " + NumberText(s.fMaxHz) + " lies above " + NumberText(s.rate / 2.0) +
           " Hz, half the rate of " + NumberText(s.rate) + " Hz";
  if (request.csvPath.empty() && request.pngPath.empty())
    return "--spectrum needs --csv FILE, --png FILE or both";
  return {};
}

// "--band LO-HI": two numbers, the lower first.
std::string ReadBand(SkimRequest& request) {
  // An empty text means the option was not given, and the request keeps the limits it already has.
  if (request.band.empty()) return {};
  // The search starts at the second character so that a leading minus sign is not taken for the
  // separator. "300-2700" splits at index 3; "-300-2700" splits into -300 and 2700 and then fails
  // the range check with the message that fits.
  const auto dash = request.band.find('-', 1);
  const std::optional<double> lo =
      dash == std::string::npos ? std::nullopt : DecimalNumber(request.band.substr(0, dash));
  const std::optional<double> hi =
      dash == std::string::npos ? std::nullopt : DecimalNumber(request.band.substr(dash + 1));
  if (!lo || !hi) return "--band takes LO-HI in Hz, as 300-2700, not " + Quoted(request.band);
  // The width test also covers the order: with the higher number first the difference is negative
  // and so below 100. "300-350" fails as well, being only 50 Hz wide.
  if (!(*lo >= 50 && *hi <= kHighestRate / 2 && *hi - *lo >= 100))
    return "--band " + Quoted(request.band) + " must lie within 50-" +
           NumberText(kHighestRate / 2) + " Hz and be at least 100 Hz wide";
  request.lowHz = *lo;
  request.highHz = *hi;
  return {};
}

// Appends `head`, then `text` in a column from `indent` on, wrapped at kUsageWidth.
void WriteEntry(std::string& out, const std::string& head, std::string_view text, size_t indent) {
  // `column` tracks the length of the current output line, and `indent` is where the text column
  // begins.
  out += head;
  size_t column = head.size();
  // The text needs at least one space after the head. With an indent of 26, a head of 25
  // characters still shares its line with the text, and one of 26 pushes the text to the next
  // line. This also keeps `column` below `indent` for the first padding.
  if (column + 1 > indent) {
    out += "\n";
    column = 0;
  }
  bool lineStart = true;
  while (!text.empty()) {
    const size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    // The 1 stands for the space before the word, so a line may reach exactly 100. A word too long
    // for any line is never split: it gets a line of its own and runs over.
    if (!lineStart && column + 1 + word.size() > kUsageWidth) {
      out += "\n";
      column = 0;
      lineStart = true;
    }
    if (lineStart) {
      // The subtraction is unsigned and must not go below zero. It cannot, because at a line start
      // `column` is either 0 or the length of a head shorter than `indent`.
      out += std::string(indent - column, ' ');
      column = indent;
    } else {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineStart = false;
  }
  out += "\n";
}

}  // namespace

// On failure the returned line has `error` set while its other fields hold whatever was read up to
// then, so a caller must look at `error` before using them. When an option is repeated, the last
// value wins.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // The command, wherever it stands, picks the row of an option two commands name alike. No
  // value starts with "--", so no value is taken for a command here.
  std::optional<Command> chosen;
  // Looking names up without a command is enough here because no two commands share a name. The
  // first command found is kept; a second, different one is reported by the main loop below.
  for (const std::string& arg : args)
    if (const OptionSpec* option = Find(arg); option && option->selects && !chosen)
      chosen = option->selects;
  // Options are collected with their rows and checked after the loop, because their command may
  // still follow, as in "--agc --decode a.wav".
  std::vector<const OptionSpec*> given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const OptionSpec* option = Find(arg, chosen);
    if (!option) {
      line.error = arg.rfind('-', 0) == 0 ? "unknown option " + Quoted(arg)
                                          : "unexpected argument " + Quoted(arg);
      return line;
    }
    // Help discards everything read so far and skips the later checks, so "--agc --help" shows the
    // usage rather than asking for --decode. An error further left has already returned by then.
    if (option->selects == Command::Help) {
      line = CommandLine{};
      line.command = Command::Help;
      return line;
    }
    Value value;
    if (option->kind != ValueKind::None) {
      // Only a double dash marks the next argument as an option. A single one may start a value,
      // so "--ref -10" works, whereas "--ref --csv" reports the missing value.
      if (i + 1 == args.size() || args[i + 1].rfind("--", 0) == 0) {
        line.error = arg + " needs a value (" + std::string(option->valueName) + ")";
        return line;
      }
      line.error = ReadValue(*option, args[++i], value);
      if (!line.error.empty()) return line;
    }
    if (option->selects) {
      // Command::Window stands for "no command yet". Naming the same command twice is allowed, and
      // the later file replaces the earlier; two different commands give a message such as
      // "--decode FILE and --spectrum cannot be combined".
      if (line.command != Command::Window && line.command != *option->selects) {
        line.error = CommandFlag(line.command) + " and " + arg + " cannot be combined";
        return line;
      }
      line.command = *option->selects;
    } else {
      given.push_back(option);
    }
    option->set(value, line);
  }
  for (const OptionSpec* option : given) {
    // No row belongs to Window, Help, Version or DataHome, so any option given with one of them,
    // or without a command, ends up with an error: "--agc" alone gives "--agc needs --decode
    // FILE".
    if (option->commands & Bit(line.command)) continue;
    std::string needs;
    for (const OptionSpec& command : kOptions) {
      // Names the first command in table order that takes the option. --output with --spectrum is
      // therefore told that it needs --decode FILE, although --skim accepts it too.
      if (command.selects && (option->commands & Bit(*command.selects))) {
        needs = CommandFlag(*command.selects);
        break;
      }
    }
    line.error = std::string(option->name) + " needs " + needs;
    return line;
  }
  if (line.command == Command::Spectrum) {
    line.error = SpectrumRequestError(line.spectrum);
    if (!line.error.empty()) return line;
  }
  if (line.command == Command::Skim) {
    // The set function of --output does not know the command and always writes to the decode
    // request. Here the path moves to the skim request, and the decode request is left without
    // one.
    line.skim.outputPath = std::exchange(line.decode.outputPath, {});
    line.error = ReadBand(line.skim);
    if (line.error.empty())
      line.error = FinishSkimSpotRequest(line.skim.spots, line.skim.format == SkimFormat::Spots);
    if (!line.error.empty()) return line;
  }
  // Only --decode gets this far with --robust set, since the check above refuses it elsewhere. The
  // message names the first conflicting option in the order typed, and it does not matter whether
  // --robust came before or after it.
  if (line.decode.options.robust) {
    for (const OptionSpec* option : given) {
      if (!option->ownDecoderOnly) continue;
      line.error = std::string(option->name) + " sets the window's own decoder, not with --robust";
      return line;
    }
    // The automatic gain aims at the threshold line, which the robust decoder does not use.
    if (line.decode.options.autoGain) {
      // This cannot be left to ownDecoderOnly, which would refuse the whole of --gain: a fixed
      // number of decibels remains allowed together with --robust.
      line.error = "--gain auto sets the window's own decoder, not with --robust";
      return line;
    }
  }
  return line;
}

// Lists the commands first and then the options in one section per command, each in table order,
// so moving a row moves its entry. The default values shown are the texts in windowValue; they are
// not read from the settings and must be kept in step with them by hand.
std::string UsageText() {
  std::string usage;
  WriteEntry(usage, "usage: sonavista", "open the window", 32);
  for (const OptionSpec& option : kOptions) {
    if (!option.selects) continue;
    std::string synopsis = "       sonavista " + CommandFlag(*option.selects);
    // Only these three commands have options. The suffix makes the head of --spectrum 42
    // characters long, past the indent of 32, so its help starts on the next line, while --help
    // has room beside it.
    if (option.selects == Command::Decode || option.selects == Command::Spectrum ||
        option.selects == Command::Skim)
      synopsis += " [options]";
    WriteEntry(usage, synopsis, option.help, 32);
  }
  const struct {
    CommandSet command;
    const char* heading;
  } sections[] = {
      {kDecode,
       "options of --decode; the controls are set as on the window once \"Decode CW\" has "
       "settled:\n"},
      {kSpectrum, "options of --spectrum; the controls are set as on the window's setup panel:\n"},
      {kSkim, "options of --skim:\n"},
  };
  for (const auto& section : sections) {
    usage += section.heading;
    for (const OptionSpec& option : kOptions) {
      // A row that belongs to two commands, like --output, appears in both sections. Rows that
      // select a command were listed above and are skipped.
      if (option.selects || !(option.commands & section.command)) continue;
      std::string flag = "  " + std::string(option.name);
      if (!option.valueName.empty()) flag += " " + std::string(option.valueName);
      std::string help(option.help);
      std::string notes;
      // The range comes from the same limits that ReadValue enforces. For --space the notes become
      // "(0..90, default: 30)"; a switch shows only its default, and an option with neither gets
      // no brackets.
      if (option.kind == ValueKind::Whole || option.kind == ValueKind::Number ||
          option.kind == ValueKind::Gain)
        notes = NumberText(option.min) + ".." + NumberText(option.max);
      if (!option.windowValue.empty())
        notes += (notes.empty() ? "default: " : ", default: ") + std::string(option.windowValue);
      if (!notes.empty()) help += " (" + notes + ")";
      if (option.ownDecoderOnly) help += ". Not with --robust.";
      WriteEntry(usage, flag, help, 26);
    }
  }
  return usage;
}

}  // namespace sv
