// The picture `sonavista --spectrum` draws against the window after the window has played the
// same recording with the same settings: its plot and its scale captions, pixel for pixel.
#include <QDir>
#include <QFile>
#include <QLabel>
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
  void pictureIsTheWindowsPlotAndScaleOfTheSameRecording() {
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
    // The window's corner from its left edge to a plot margin past the dB per division, and from
    // its top to the foot of the frequency captions.
    QCOMPARE(picture.size(), QSize(334, 276));
    const QImage sheet = picture.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(sheet.copy(plot->geometry()), shown);
    // Not an empty graticule: the trace is in it.
    int tracePixels = 0;
    const QRgb green = ToQColor(kTraceGreen).rgb();
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) tracePixels += shown.pixel(x, y) == green;
    QVERIFY2(tracePixels > 100, qPrintable(QString::number(tracePixels)));

    // Each caption as the window's label shows it, at the label's place; the reference level,
    // which the window keeps on the setup panel, right under the dB per division.
    auto label = [&window](const QString& name) { return window.findChild<QLabel*>(name); };
    QLabel* perDivision = label(QStringLiteral("lbldBdiv"));
    QLabel* reference = label(QStringLiteral("lblReflvl"));
    QVERIFY(perDivision && reference);
    QCOMPARE(perDivision->text(), QStringLiteral("5 dB/div"));
    QCOMPARE(reference->text(), QStringLiteral("Ref: -10 dB"));
    QRect referencePlace = reference->rect();
    referencePlace.moveTopRight(perDivision->geometry().bottomRight() + QPoint(0, 1));
    struct Caption {
      QLabel* view;
      QRect place;  // in the picture
    };
    std::vector<Caption> captions{{perDivision, perDivision->geometry()},
                                  {reference, referencePlace}};
    for (int i = 0; i < 11; ++i) {
      QLabel* axis = label(QStringLiteral("Label9_%1").arg(i));
      QVERIFY(axis);
      captions.push_back({axis, axis->geometry()});
    }
    QCOMPARE(captions[2].view->text(), QStringLiteral("200"));
    QCOMPARE(captions[12].view->text(), QStringLiteral("2000"));
    const QRgb background = sheet.pixel(0, sheet.height() - 1);
    for (const Caption& caption : captions) {
      QImage own(caption.view->size(), QImage::Format_RGB32);
      caption.view->render(&own);
      // Only the part off the plot: the plot is drawn over a caption box reaching into it.
      QRect off = caption.place.intersected(sheet.rect());
      if (off.intersects(plot->geometry())) off.setLeft(plot->geometry().right() + 1);
      const QRect inOwn = off.translated(-caption.place.topLeft());
      QVERIFY2(sheet.copy(off) == own.copy(inOwn), qPrintable(caption.view->objectName()));
      int ink = 0;
      for (int y = off.top(); y <= off.bottom(); ++y)
        for (int x = off.left(); x <= off.right(); ++x) ink += sheet.pixel(x, y) != background;
      QVERIFY2(ink > 5, qPrintable(caption.view->objectName()));
    }
  }
};

}  // namespace sv::ui

QTEST_MAIN(sv::ui::SpectrumPictureTest)
#include "spectrum_picture_test.moc"
