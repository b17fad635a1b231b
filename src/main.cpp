// Sonavista: the desktop window, or `--decode FILE` to decode a recording without a window.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "app/headless_runner.h"
#include "core/numbers.h"
#include "platform/file_wave_input.h"
#include "platform/pulse_wave_input.h"
#include "platform/qt_clock.h"
#include "platform/qt_event_pump.h"
#include "ui/main_window.h"

namespace {

constexpr const char* kUsage =
    "usage: sonavista                  open the window\n"
    "       sonavista --decode FILE [--alt] [--dict FILE] [--gain DB]\n"
    "                                  decode the CW in a recording (WAV, FLAC, OGG) and print\n"
    "                                  the text\n"
    "  --alt        use the \"Alt Decode Setup\" presets (128 samples at 11025 Hz)\n"
    "  --dict FILE  dictionary file (default: dict.txt in the working folder)\n"
    "  --gain DB    scale the recording by DB decibels before decoding\n";

int UsageError(const std::string& why) {
  std::cerr << "sonavista: " << why << "\n" << kUsage;
  return 2;
}

int RunDecode(int argc, char** argv) {
  std::string file;
  sv::HeadlessOptions options;
  double gainDb = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--decode") {
      const char* v = value();
      if (!v) return UsageError("--decode needs a file");
      file = v;
    } else if (arg == "--alt") {
      options.altSetup = true;
    } else if (arg == "--dict") {
      const char* v = value();
      if (!v) return UsageError("--dict needs a file");
      options.dictionaryPath = v;
    } else if (arg == "--gain") {
      const char* v = value();
      char* end = nullptr;
      if (v) gainDb = std::strtod(v, &end);
      if (!v || end == v || *end != '\0' || gainDb > 200 || gainDb < -200)
        return UsageError("--gain needs a number of decibels");
    } else if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else {
      return UsageError("unknown argument '" + arg + "'");
    }
  }
  if (file.empty()) return UsageError("--decode needs a file");

  // A second of silence after the recording ends the character (and word) keyed last.
  sv::FileWaveInput input(file, gainDb, 1.0);
  if (!input.loadError().empty()) {
    std::cerr << "sonavista: " << input.loadError() << "\n";
    return 1;
  }
  sv::HeadlessSource source{input, [&input] { return input.samplesServed(); },
                            [&input] { return input.finished(); }, input.durationSeconds()};
  options.progress = isatty(STDERR_FILENO) != 0;
  const std::string text = sv::DecodeRecording(source, options, std::cerr, std::cerr);
  std::cout << text << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--decode") == 0 || std::strcmp(argv[i], "--help") == 0 ||
        std::strcmp(argv[i], "-h") == 0)
      return RunDecode(argc, argv);
  }
  if (argc > 1) return UsageError(std::string("unknown argument '") + argv[1] + "'");

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sonavista"));
  sv::PulseWaveInput wave;
  sv::QtClock clock;
  sv::QtEventPump pump;
  sv::ui::MainWindow window(wave, clock, pump);
  wave.onDeviceError = [&window](int code) { window.logic().DeviceLost(code); };
  // Run from its build tree, the program shows the source tree's help page when none is installed.
  if (QDir(QCoreApplication::applicationDirPath()) == QDir(QStringLiteral(SONAVISTA_BUILD_DIR)))
    window.logic().windows.specHelp.locations.developerPage =
        SONAVISTA_SOURCE_DIR "/data/help/spechelp.html";
  window.start();
  return QApplication::exec();
}
