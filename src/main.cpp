// Sonavista: the desktop window, or a command that runs without one (see UsageText()).
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <iostream>
#include <string>
#include <vector>

#include "app/decode_command_line.h"
#include "platform/data_home.h"
#include "platform/decode_command.h"
#include "platform/pulse_wave_input.h"
#include "platform/qt_clock.h"
#include "platform/qt_event_pump.h"
#include "platform/skim_command.h"
#include "ui/main_window.h"
#include "ui/spectrum_command.h"

namespace {

int RunWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sonavista"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.sonavista.Sonavista"));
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

// The picture is drawn by the window's canvas class, which needs an application but no screen.
int RunSpectrum(int argc, char** argv, const sv::SpectrumRequest& request) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Standard error carries the command's own messages only, not the toolkit's notes about the
  // desktop it runs without.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  QApplication app(argc, argv);
  return sv::ui::RunSpectrumCommand(request, isatty(STDERR_FILENO) != 0, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  sv::CommandLine line = sv::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!line.error.empty()) {
    std::cerr << "sonavista: " << line.error << "\n" << sv::UsageText();
    return 2;
  }
  switch (line.command) {
    case sv::Command::Help:
      std::cout << sv::UsageText();
      return 0;
    case sv::Command::Decode:
      line.decode.options.progress = isatty(STDERR_FILENO) != 0;
      return sv::RunDecodeCommand(line.decode, std::cout, std::cerr);
    case sv::Command::Spectrum:
      return RunSpectrum(argc, argv, line.spectrum);
    case sv::Command::Skim:
      return sv::RunSkimCommand(line.skim, isatty(STDERR_FILENO) != 0, std::cout, std::cerr);
    case sv::Command::Version:
      std::cout << "Sonavista " SONAVISTA_VERSION "\n";
      return 0;
    case sv::Command::DataHome:
      // The window still opens, in the working folder, so that the user is not left without it.
      if (const std::string error = sv::EnterDataHome(); !error.empty())
        std::cerr << "sonavista: " << error << "\n";
      break;
    case sv::Command::Window:
      break;
  }
  return RunWindow(argc, argv);
}
