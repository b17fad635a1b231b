#include "ui/thin_line.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace sv::ui {

namespace {

// Coordinates in 26.6 fixed point (1/64 pixel), truncated as QPainter's stroker does.
int ToFixed26(double v) {
  return static_cast<int>(v * 64.);
}

// x / y in 16.16 fixed point.
int FixedDiv16(int x, int y) {
  if (std::abs(x) > 0x7fff) return static_cast<int>(static_cast<long long>(x) * 65536 / y);
  return x * 65536 / y;
}

constexpr int kMaxSide = 16384;

}  // namespace

ThinLineWriter::ThinLineWriter(QImage& image) {
  const auto format = image.format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied)
    return;
  // Pixel positions times 65536 must fit an int.
  if (image.width() >= kMaxSide || image.height() >= kMaxSide) return;
  bits_ = image.bits();
  bytesPerLine_ = image.bytesPerLine();
  width_ = image.width();
  height_ = image.height();
}

void ThinLineWriter::put(int x, int y, QRgb color) {
  // A square cap may reach half a pixel past an end that lies on the image's last column/row.
  if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
  reinterpret_cast<QRgb*>(bits_ + y * bytesPerLine_)[x] = color;
}

bool ThinLineWriter::draw(const QLineF& line, QRgb color) {
  if (!bits_) return false;
  const double rx1 = line.x1(), ry1 = line.y1(), rx2 = line.x2(), ry2 = line.y2();
  // Written so that NaN counts as outside.
  auto inside = [this](double x, double y) {
    return x >= 0 && x < width_ && y >= 0 && y < height_;
  };
  if (!inside(rx1, ry1) || !inside(rx2, ry2)) return false;

  if (rx1 == rx2 && ry1 == ry2) {
    put(static_cast<int>(std::floor(rx1 + 0.5)), static_cast<int>(std::floor(ry1 + 0.5)), color);
    return true;
  }
  int x1 = ToFixed26(rx1), y1 = ToFixed26(ry1), x2 = ToFixed26(rx2), y2 = ToFixed26(ry2);
  if (std::abs(x2 - x1) < std::abs(y2 - y1)) {
    // Steep: one pixel per row, from the top end down, each end extended by half a pixel.
    if (y1 > y2) {
      std::swap(y1, y2);
      std::swap(x1, x2);
    }
    const int xinc = FixedDiv16(x2 - x1, y2 - y1);
    int x = x1 * (1 << 10) - (xinc >> 1);
    y1 -= 32;
    y2 += 32;
    int y = (y1 + 32) >> 6;
    const int yEnd = (y2 + 32) >> 6;
    const int round = xinc > 0 ? 32 : 0;
    if (y == yEnd) return true;
    x += ((y * 64) + round - y1) * xinc >> 6;
    do {
      put(x >> 16, y, color);
      x += xinc;
    } while (++y < yEnd);
  } else {
    // Flat: one pixel per column, from the left end rightwards.
    if (x1 == x2) return true;
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int yinc = FixedDiv16(y2 - y1, x2 - x1);
    int y = y1 * (1 << 10) - (yinc >> 1);
    x1 -= 32;
    x2 += 32;
    int x = (x1 + 32) >> 6;
    const int xEnd = (x2 + 32) >> 6;
    const int round = yinc > 0 ? 32 : 0;
    if (x == xEnd) return true;
    y += ((x * 64) + round - x1) * yinc >> 6;
    do {
      put(x, y >> 16, color);
      y += yinc;
    } while (++x < xEnd);
  }
  return true;
}

}  // namespace sv::ui
