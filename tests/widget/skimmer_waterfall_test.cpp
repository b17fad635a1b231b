// The Skimmer window's waterfall, drawn a few lines at a time as the window draws it: a keyed
// tone sits exactly as many lines down as have come since, the picture matches one drawn at
// once, "Clear" leaves none of the old lines, and drawing the new lines allocates nothing.
#include "ui/skimmer_waterfall.h"

#include <QCheckBox>
#include <cmath>
#include <numbers>
#include <random>

#include "unit/counted_allocations.h"
#include "window_rig.h"

namespace sv::ui {

class SkimmerWaterfallTest : public QObject, public WindowRig {
  Q_OBJECT

 private:
  static constexpr int kToneColumn = 30;
  // The dark blue of lines not heard yet.
  static constexpr QRgb kNoLevel = 0xff000059;
  std::mt19937 noise_{5};

  SkimmerMode& mode() { return window->logic().skimmer; }
  void checkSkimmerBox() {
    menu(QStringLiteral("Setup"));
    auto* box = find<QCheckBox>("chkSkimmer");
    QTRY_VERIFY2(box->isVisible(), "waited for the setup panel's \"Skimmer\" box");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QVERIFY(box->isChecked());
  }
  // Blocks of weak white noise, with a tone at the centre of the waterfall's column
  // kToneColumn or without. The band's columns are known once the first block has come.
  void feed(int blocks, bool tone) {
    const auto size = static_cast<std::size_t>(window->logic().spectrum.FftSize);
    std::normal_distribution<double> gauss(0, 0.01);
    for (int b = 0; b < blocks; ++b) {
      const double hz = mode().lowHz() + kToneColumn * mode().binHz();
      std::vector<int16_t> pcm(size);
      for (std::size_t i = 0; i < size; ++i) {
        double x = gauss(noise_);
        if (tone) x += 0.3 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / 48000);
        pcm[i] = static_cast<int16_t>(std::lround(x * 32767));
      }
      QVERIFY(wave->deliver(pcm));
      QVERIFY(window->logic().ProcessPass());
    }
  }
  // As the window draws: the waterfall brought up to date after each block.
  void play(int blocks, bool tone, SkimmerWaterfall& waterfall) {
    for (int b = 0; b < blocks; ++b) {
      feed(1, tone);
      waterfall.redraw();
    }
  }
  static bool hot(QRgb pixel) { return qRed(pixel) > 200 && qBlue(pixel) < 90; }
  // Which lines of a column are keyed, as a string of '#' and '.', newest first.
  static QString keyed(const QImage& picture, int column, int lines) {
    QString s;
    for (int r = 0; r < lines; ++r) s += hot(picture.pixel(column, r)) ? '#' : '.';
    return s;
  }

 private slots:
  void init() {
    openWindow();
    checkSkimmerBox();
    QCOMPARE(window->logic().spectrum.SampleRate, 48000);
  }
  void cleanup() { closeWindow(); }

  void newLinesComeOnTopAndTheOlderMoveDown() {
    SkimmerWaterfall waterfall(mode(), nullptr);
    play(40, false, waterfall);
    play(15, true, waterfall);
    play(10, false, waterfall);
    const int lines = mode().rows();
    const int perBlock = (window->logic().spectrum.FftSize * mode().binHz() / 48000) + 0.5;
    QCOMPARE(perBlock, 2);
    QCOMPARE(lines, 65 * perBlock);
    const QImage& picture = waterfall.picture();
    const QString expected =
        QString(10 * perBlock, '.') + QString(15 * perBlock, '#') + QString(40 * perBlock, '.');
    QCOMPARE(keyed(picture, kToneColumn, lines), expected);
    for (int r = lines; r < picture.height(); ++r)
      QCOMPARE(picture.pixel(kToneColumn, r), kNoLevel);

    // A waterfall drawn at once from the same lines keys the same pixels everywhere.
    SkimmerWaterfall atOnce(mode(), nullptr);
    atOnce.redraw();
    QCOMPARE(atOnce.picture().size(), picture.size());
    for (int c = 0; c < picture.width(); ++c)
      QCOMPARE(keyed(picture, c, lines), keyed(atOnce.picture(), c, lines));
  }

  void afterClearNoneOfTheOldLinesShow() {
    SkimmerWaterfall waterfall(mode(), nullptr);
    play(20, false, waterfall);
    play(10, true, waterfall);
    QVERIFY(keyed(waterfall.picture(), kToneColumn, mode().rows()).contains('#'));
    // Cleared between two drawings: the lines since are all the picture holds.
    mode().Clear();
    feed(3, false);
    waterfall.redraw();
    const QImage& picture = waterfall.picture();
    QCOMPARE(mode().rows(), 6);
    QCOMPARE(keyed(picture, kToneColumn, picture.height()), QString(picture.height(), '.'));
    for (int r = mode().rows(); r < picture.height(); ++r)
      QCOMPARE(picture.pixel(kToneColumn, r), kNoLevel);
    mode().Clear();
    waterfall.redraw();
    QVERIFY(waterfall.picture().isNull());
  }

  void drawingTheNewLinesAllocatesNothing() {
    SkimmerWaterfall waterfall(mode(), nullptr);
    play(10, false, waterfall);
    long allocations = 0;
    // Past the lines the waterfall keeps, and through many estimates of the floors.
    for (int b = 0; b < 200; ++b) {
      feed(1, b % 20 < 5);
      gAllocations = 0;
      gCounting = true;
      waterfall.redraw();
      gCounting = false;
      allocations += gAllocations;
    }
    QCOMPARE(mode().rows(), SkimmerMode::kWaterfallRows);
    QCOMPARE(allocations, 0L);
  }
};

}  // namespace sv::ui

QTEST_MAIN(sv::ui::SkimmerWaterfallTest)
#include "skimmer_waterfall_test.moc"
