// 1-pixel solid lines written straight into a 32-bit image. The plot draws up to 16386 short,
// steep segments per block; through QPainter each costs a pen check, a stroker set-up and a
// blend call per pixel, about 0.4 us a segment, most of a block's time. Written directly, the
// pixels are exactly those QPainter's aliased 1-pixel pen sets (square caps, no antialiasing):
// same 26.6 fixed-point stepping, same end rules, same single pixel for a zero-length line.
#pragma once

#include <QImage>
#include <QLineF>

namespace sv::ui {

class ThinLineWriter {
 public:
  // The image must stay alive and unresized while the writer is used.
  explicit ThinLineWriter(QImage& image);

  // Draws the line in `color` (0xAARRGGBB) and returns true, or draws nothing and returns false
  // when the line is not entirely inside the image (QPainter clips those differently) or the
  // image is not 32 bits per pixel: the caller paints such a line with QPainter.
  bool draw(const QLineF& line, QRgb color);

 private:
  void put(int x, int y, QRgb color);

  uchar* bits_ = nullptr;
  qsizetype bytesPerLine_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace sv::ui
