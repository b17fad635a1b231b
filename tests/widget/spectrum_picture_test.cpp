// The picture `sonavista --spectrum` draws against the window's own plot after the window has
// played the same recording with the same settings: identical, pixel for pixel.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <numbers>
#include <sstream>

#include "platform/file_wave_input.h"
#include "platform/qt_clock.h"
#include "platform/qt_event_pump.h"
#include "ui/main_window.h"
#include "ui/qt_canvas.h"
#include "ui/spectrum_command.h"
#include "ui/twips.h"

namespace sv::ui {

namespace {

// A 16-bit mono WAV file of `samples` at `rate`.
bool WriteWav(const QString& path, const std::vector<int16_t>& samples, uint32_t rate) {
  QByteArray bytes;
  auto put = [&bytes](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  const auto data = static_cast<uint32_t>(samples.size() * 2);
  bytes.append("RIFF");
  put(36 + data, 4);
  bytes.append("WAVEfmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(rate, 4);
  put(rate * 2, 4);
  put(2, 2);
  put(16, 2);
  bytes.append("data");
  put(data, 4);
  for (int16_t s : samples) put(static_cast<uint16_t>(s), 2);
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class SpectrumPictureTest : public QObject {
  Q_OBJECT

 private slots:
  void pictureIsTheWindowsPlotOfTheSameRecording() {
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());  // no settings file of an earlier run
    // Two tones that drift in level, so that Max Hold keeps a trace no single block shows.
    constexpr int kRate = 48000, kSize = 2048, kBlocks = 12;
    std::vector<int16_t> samples(kSize * kBlocks + kSize / 3);
    for (size_t i = 0; i < samples.size(); ++i) {
      const double t = double(i) / kRate;
      const double swell = 0.2 + 0.2 * std::sin(2 * std::numbers::pi * 0.7 * t);
      const double v = swell * std::sin(2 * std::numbers::pi * 700 * t) +
                       0.02 * std::sin(2 * std::numbers::pi * 1234.5 * t);
      samples[i] = static_cast<int16_t>(std::lround(32767 * v));
    }
    const QString recording = folder.filePath(QStringLiteral("tones.wav"));
    QVERIFY(WriteWav(recording, samples, kRate));

    SpectrumRequest request;
    request.file = recording.toStdString();
    request.pngPath = folder.filePath(QStringLiteral("plot.png")).toStdString();
    request.settings = {kSize, kRate, TraceMode::MaxHold, 200, 2000, -10, 5};
    std::ostringstream err;
    QCOMPARE(RunSpectrumCommand(request, false, err), 0);
    QCOMPARE(QString::fromStdString(err.str()), QString());
    const QImage picture(QString::fromStdString(request.pngPath));
    QVERIFY(!picture.isNull());

    // The window, playing the same file, set up as the user would on the setup panel.
    FileWaveInput input(request.file);
    QtClock clock;
    QtEventPump pump;
    MainWindow window(input, clock, pump);
    window.start();
    SpecDisplay& logic = window.logic();
    logic.form.Timer1.setEnabled(false);
    logic.LoopPending = false;
    logic.form.cboBins.setText("2048");
    logic.cboBins_Click();
    logic.form.optMaxhold.setValue(true);
    logic.form.txtFMin.setText("200");
    logic.form.txtFMax.setText("2000");
    QVERIFY(logic.form.scrReflvl.setValue(-10));
    QVERIFY(logic.form.scrdBdiv.setValue(5));
    for (int played = 0; played < kBlocks;) {
      QVERIFY2(logic.capture.blockDone(), "the file input had no block ready");
      QVERIFY(logic.ProcessPass());
      ++played;
    }
    auto* plot = window.findChild<QtCanvas*>(QStringLiteral("Picture1"));
    QVERIFY(plot);
    const QImage shown = plot->image().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), shown.size());
    QCOMPARE(picture.convertToFormat(QImage::Format_RGB32), shown);
    // Not an empty graticule: the trace is in it.
    int tracePixels = 0;
    const QRgb green = ToQColor(kTraceGreen).rgb();
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) tracePixels += shown.pixel(x, y) == green;
    QVERIFY2(tracePixels > 100, qPrintable(QString::number(tracePixels)));
  }
};

}  // namespace sv::ui

QTEST_MAIN(sv::ui::SpectrumPictureTest)
#include "spectrum_picture_test.moc"
