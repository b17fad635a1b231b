// The direct thin-line writer against QPainter's own 1-pixel aliased pen: the plot must look
// exactly as if QPainter had drawn it.
#include "ui/thin_line.h"

#include <QPainter>
#include <QTest>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/controls.h"
#include "ui/qt_canvas.h"
#include "ui/twips.h"

namespace sv::ui {

namespace {

// The test images, the random ends and the canvas scale all use this size, so one unit is one
// pixel in every comparison.
constexpr int kWidth = 269, kHeight = 239;  // the spectrum plot's size
// QRgb is 0xAARRGGBB, so this is an opaque (16, 255, 16); the canvas tests below write their
// colours as 0x00BBGGRR instead.
constexpr QRgb kGreen = 0xFF10FF10;

// The fill is needed because a new QImage holds undefined pixels, which would make two untouched
// images differ.
QImage Blank(QImage::Format format = QImage::Format_RGB32) {
  QImage image(kWidth, kHeight, format);
  image.fill(Qt::black);
  return image;
}

// The reference picture: no antialiasing hint is set, so QPainter draws with its aliased
// rasteriser.
QImage PaintedByQt(const QLineF& line) {
  QImage image = Blank();
  QPainter painter(&image);
  painter.setPen(QPen(QColor::fromRgb(kGreen), 1));
  painter.drawLine(line);
  return image;
}

// Seventeen significant digits give back the exact double, so the line of a failure message can be
// reproduced.
QString Describe(const QLineF& line) {
  return QStringLiteral("(%1, %2) - (%3, %4)")
      .arg(line.x1(), 0, 'g', 17)
      .arg(line.y1(), 0, 'g', 17)
      .arg(line.x2(), 0, 'g', 17)
      .arg(line.y2(), 0, 'g', 17);
}

}  // namespace

class ThinLineTest : public QObject {
  Q_OBJECT

 private slots:
  // Each number selects a case of the switch in the test; 0 has no case, so its ends stay as drawn
  // at random.
  void setsThePixelsQPainterSets_data() {
    QTest::addColumn<int>("family");
    QTest::newRow("anywhere") << 0;
    QTest::newRow("steep plot segments") << 1;
    QTest::newRow("short") << 2;
    QTest::newRow("whole-pixel ends") << 3;
    QTest::newRow("pixel-centre ends") << 4;
    QTest::newRow("quarter-pixel ends") << 5;
    QTest::newRow("zero length") << 6;
    QTest::newRow("ends on the last column and row") << 7;
    QTest::newRow("horizontal and vertical") << 8;
  }

  void setsThePixelsQPainterSets() {
    QFETCH(int, family);
    // A fixed seed per family repeats the same lines on each run, and each row draws its own
    // sequence.
    std::mt19937 random(static_cast<unsigned>(family) + 1);
    auto uniform = [&random](double lo, double hi) {
      return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    auto inImage = [&] { return QPointF(uniform(0, kWidth), uniform(0, kHeight)); };
    for (int n = 0; n < 3000; ++n) {
      QPointF a = inImage(), b = inImage();
      switch (family) {
        case 1:
          // At most 0.1 pixel across but any height, so the line is almost vertical.
          b = QPointF(a.x() + uniform(0, 0.1), b.y());
          break;
        case 2:
          b = a + QPointF(uniform(-3, 3), uniform(-3, 3));
          break;
        case 3:
          // toPoint rounds to the nearest pixel: 268.7 becomes 269, one past the last column, and
          // the pair is skipped below.
          a = a.toPoint();
          b = b.toPoint();
          break;
        case 4:
          // Floor plus a half cannot leave the image: 268.7 becomes 268.5.
          a = QPointF(std::floor(a.x()) + 0.5, std::floor(a.y()) + 0.5);
          b = QPointF(std::floor(b.x()) + 0.5, std::floor(b.y()) + 0.5);
          break;
        case 5:
          // Rounds to the nearest quarter: 10.3 gives 41.2, then 41, then 10.25.
          a = QPointF(std::round(a.x() * 4) / 4, std::round(a.y() * 4) / 4);
          b = QPointF(std::round(b.x() * 4) / 4, std::round(b.y() * 4) / 4);
          break;
        case 6:
          b = a;
          break;
        case 7:
          // Odd rounds end in the last column at x = 268.99, even ones in the last row at y =
          // 238.99.
          b = n % 2 ? QPointF(kWidth - 0.01, b.y()) : QPointF(b.x(), kHeight - 0.01);
          break;
        case 8:
          b = n % 2 ? QPointF(b.x(), a.y()) : QPointF(a.x(), b.y());
          break;
        default:
          break;
      }
      // The far edges count as outside: x = 269 would be column 269, while the last one is 268.
      // The offsets of cases 1 and 2 can cross an edge too.
      auto outside = [](QPointF p) {
        return p.x() < 0 || p.y() < 0 || p.x() >= kWidth || p.y() >= kHeight;
      };
      if (outside(a) || outside(b)) continue;  // rounding may land on the far edge
      const QLineF line(a, b);
      QImage written = Blank();
      ThinLineWriter writer(written);
      QVERIFY(writer.draw(line, kGreen));
      // Whole images are compared, so a stray pixel fails as surely as a missing one.
      if (written != PaintedByQt(line))
        QFAIL(qPrintable("differs from QPainter: " + Describe(line)));
    }
  }

  void leavesLinesItCannotMatchToQPainter() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One bound is broken at a time: x below 0, x exactly at kWidth, y past the bottom, and a NaN,
    // for which every ordered comparison is false.
    for (const QLineF& line : {QLineF(-1, 10, 50, 10), QLineF(10, 10, kWidth, 20),
                               QLineF(10, 10, 20, kHeight + 5.0), QLineF(nan, 1, 2, 3)}) {
      QImage image = Blank();
      const QImage before = image;
      ThinLineWriter writer(image);
      QVERIFY2(!writer.draw(line, kGreen), qPrintable(Describe(line)));
      // A refusal must come before the first pixel is set, or half a line would stay behind.
      QCOMPARE(image, before);
    }
    // The line lies well inside the image, so only the 16-bit pixel format can be the reason for
    // refusing it.
    QImage indexed = Blank(QImage::Format_RGB16);
    ThinLineWriter writer(indexed);
    QVERIFY(!writer.draw(QLineF(1, 1, 5, 5), kGreen));
  }

  // Thin, wide and partly outside lines in overlapping colours: the canvas keeps their order.
  void canvasPaintsLikeQPainterInOrder() {
    // The box is sized in twips, 15 to a pixel at 96 dpi: 269 * 15 = 4035.
    PictureBox box({0, 0, kWidth * 15.0, kHeight * 15.0}, false);
    QtCanvas canvas(nullptr);
    canvas.bind(box);
    canvas.setScale(0, 0, kWidth, kHeight);
    canvas.setBackColor(0);
    canvas.clear();

    struct Stroke {
      QLineF line;
      Color color;  // 0x00BBGGRR
      int width;
    };
    std::vector<Stroke> strokes;
    std::mt19937 random(7);
    // Runs from 20 pixels before the image to 20 past it, so many strokes cross an edge or miss
    // it.
    auto coordinate = [&random](int limit) {
      // Multiples of 1/64 pass the canvas's unit scale unchanged.
      return std::uniform_int_distribution<int>(-64 * 20, 64 * (limit + 20))(random) / 64.0;
    };
    const Color colors[] = {0x0000FF00, 0x000080FF, 0x00FFFFFF};
    for (int n = 0; n < 400; ++n) {
      const QLineF line(coordinate(kWidth), coordinate(kHeight), coordinate(kWidth),
                        coordinate(kHeight));
      // The colour changes every three strokes, and strokes 0, 50, 100 and so on are 3 wide, so
      // wide lines fall between thin ones and any reordering shows where they overlap.
      strokes.push_back({line, colors[(n / 3) % 3], n % 50 == 0 ? 3 : 1});
    }
    QImage expected = Blank();
    QPainter painter(&expected);
    for (const Stroke& s : strokes) {
      canvas.setPenWidth(s.width);
      canvas.line(s.line.x1(), s.line.y1(), s.line.x2(), s.line.y2(), s.color);
      painter.setPen(QPen(ToQColor(s.color), s.width));
      painter.drawLine(s.line);
    }
    // The painter must let go of the image before it is compared.
    painter.end();
    QCOMPARE(canvas.image(), expected);
  }

  // A clear takes the back colour of its moment and wipes everything drawn before it, flushed or
  // still queued; lines after it stay.
  void clearWipesEarlierLinesInItsColour() {
    PictureBox box({0, 0, kWidth * 15.0, kHeight * 15.0}, false);
    QtCanvas canvas(nullptr);
    canvas.bind(box);
    canvas.setScale(0, 0, kWidth, kHeight);
    canvas.line(1, 1, 200, 200, 0x0000FF00);
    // Asked for only to flush the first line; the second is then still queued when the clear
    // comes.
    canvas.image();
    canvas.line(1, 200, 200, 1, 0x0000FF00);
    canvas.setBackColor(0x00804020);
    canvas.clear();
    // Changed after the clear on purpose: a clear that looked up its colour late would come out
    // black.
    canvas.setBackColor(0);
    canvas.line(10, 5, 10, 100, 0x000000FF);

    QImage expected(kWidth, kHeight, QImage::Format_RGB32);
    expected.fill(ToQColor(0x00804020));
    QPainter painter(&expected);
    painter.setPen(QPen(ToQColor(0x000000FF), 1));
    painter.drawLine(QLineF(10, 5, 10, 100));
    painter.end();
    QCOMPARE(canvas.image(), expected);
  }
};

}  // namespace sv::ui

QTEST_MAIN(sv::ui::ThinLineTest)
#include "thin_line_test.moc"
