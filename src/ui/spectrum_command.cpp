/*
 * Turns one recording into files in strict order: refuse outputs that are the input, load, analyse
 * to the end, then write the table and picture from the final display state. Each check before the
 * writing returns at once, so a failed analysis leaves existing output files untouched.
 */
#include "ui/spectrum_command.h"

#include <QDateTime>
#include <filesystem>
#include <system_error>

#include "app/recording_spectrum.h"
#include "core/safe_file.h"
#include "display/spectrum_csv.h"
#include "platform/file_wave_input.h"
#include "ui/plot_picture.h"

namespace sv::ui {

namespace {

// Compares the files themselves, so "a.wav" and "./a.wav" match. An error, as when the output does
// not exist yet, counts as different.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

}  // namespace

int RunSpectrumCommand(const SpectrumRequest& request, bool progress, std::ostream& err) {
  for (const auto& [option, path] :
       {std::pair{"--csv", request.csvPath}, std::pair{"--png", request.pngPath}}) {
    if (!path.empty() && SameFile(request.file, path)) {
      err << "sonavista: " << option << " " << path << " would replace the recording\n"
          << UsageText();
      return 2;
    }
  }
  FileWaveInput input(request.file);
  if (!input.loadError().empty()) {
    err << "sonavista: " << input.loadError() << "\n";
    return 1;
  }
  RecordingSpectrum analysis;
  // The callbacks refer to `input`, which must live until Run returns.
  const long blocks = analysis.Run(
      HeadlessSource{input, [&input] { return input.samplesServed(); },
                     [&input] { return input.finished(); }, input.durationSeconds(), nullptr},
      request.settings, progress, err, err);
  // Tested before the block count, so a recording that fails at its very start reports the read
  // error, not a lack of sound.
  if (!input.readError().empty()) {
    err << "sonavista: " << input.readError() << "\n";
    return 1;
  }
  if (blocks == 0) {
    err << "sonavista: " << request.file << " holds no sound to analyse\n";
    return 1;
  }

  const SpecDisplay& display = analysis.display();
  int status = 0;
  // A failure is recorded but does not stop the command: if the table cannot be written, the
  // picture is still tried and the status stays 1.
  auto write = [&](const std::string& path, const std::string& contents) {
    if (const std::string why = ReplaceFile(path, contents); !why.empty()) {
      err << "sonavista: cannot write " << path << ": " << why << "\n";
      status = 1;
    }
  };
  if (!request.csvPath.empty()) {
    const QString time = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    write(request.csvPath, SpectrumCsv(display.spectrum, display.form, time.toStdString()));
  }
  if (!request.pngPath.empty()) {
    const QImage plot = PlotPicture(display.form, display.levels, display.points, display.spectrum);
    write(request.pngPath, PngBytes(ScaledPlotPicture(display.form, plot)));
  }
  return status;
}

}  // namespace sv::ui
