#include "ui/qt_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <optional>

#include "platform/vector_state.h"
#include "ui/control_views.h"
#include "ui/thin_line.h"
#include "ui/twips.h"

namespace sv::ui {

namespace {
constexpr int kRepaintIntervalMs = 16;
}  // namespace

QtCanvas::QtCanvas(QWidget* parent) : QWidget(parent), image_(1, 1, QImage::Format_RGB32) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  image_.fill(Qt::black);
  // Room for a whole plot of both traces, so a block never reallocates.
  pending_.reserve(2 * 8200);
  runs_.reserve(2 * 8200);
  repaintTimer_.setSingleShot(true);
  repaintTimer_.setInterval(kRepaintIntervalMs);
  connect(&repaintTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void QtCanvas::resizeEvent(QResizeEvent*) {
  resizeImage(size());
}

void QtCanvas::resizeImage(QSize newSize) {
  // The user scale starts as pixels until the logic sets its own.
  newSize = newSize.expandedTo(QSize(1, 1));
  if (image_.size() == newSize) return;
  const bool pixelScale =
      left_ == 0 && top_ == 0 && scaleWidth_ == image_.width() && scaleHeight_ == image_.height();
  flush();
  QImage resized(newSize, QImage::Format_RGB32);
  resized.fill(ToQColor(back_));
  QPainter(&resized).drawImage(0, 0, image_);
  image_ = resized;
  if (pixelScale) {
    scaleWidth_ = image_.width();
    scaleHeight_ = image_.height();
  }
}

void QtCanvas::bind(PictureBox& model) {
  model_ = &model;
  FollowPlacement(model, this);
  // A hidden picture box keeps drawing into its image, so the image follows the placement even
  // while the widget is not shown.
  auto refresh = [this, &model] { resizeImage(ToPixels(model.rect()).size()); };
  refresh();
  model.subscribe(refresh);
}

QPointF QtCanvas::toPixels(double x, double y) const {
  return QPointF((x - left_) * image_.width() / scaleWidth_,
                 (y - top_) * image_.height() / scaleHeight_);
}

void QtCanvas::setScale(double left, double top, double width, double height) {
  if (width == 0 || height == 0) return;
  left_ = left;
  top_ = top;
  scaleWidth_ = width;
  scaleHeight_ = height;
}

void QtCanvas::setBackColor(Color color) {
  back_ = color;
}

void QtCanvas::clear() {
  // Blocks may come faster than the screen repaints (750 a second at 64 samples), and each one
  // starts with a clear: the fill waits for the next flush, so a picture nobody sees costs no
  // fill.
  pending_.clear();
  runs_.clear();
  clearTo_ = back_;
  scheduleRepaint();
}

void QtCanvas::setPenWidth(int pixels) {
  penWidth_ = pixels < 1 ? 1 : pixels;
}

void QtCanvas::line(double x1, double y1, double x2, double y2, Color color) {
  pending_.emplace_back(toPixels(x1, y1), toPixels(x2, y2));
  if (!runs_.empty() && runs_.back().color == color && runs_.back().width == penWidth_)
    ++runs_.back().count;
  else
    runs_.push_back({color, penWidth_, 1});
  pen_ = QPointF(x2, y2);
  scheduleRepaint();
}

void QtCanvas::moveTo(double x, double y) {
  pen_ = QPointF(x, y);
}

void QtCanvas::lineTo(double x, double y, Color color) {
  line(pen_.x(), pen_.y(), x, y, color);
}

void QtCanvas::scrollLeft(double units) {
  flush();
  const int shift = static_cast<int>(std::lround(units * image_.width() / scaleWidth_));
  if (shift <= 0) return;
  QImage shifted(image_.size(), image_.format());
  shifted.fill(ToQColor(back_));
  QPainter(&shifted).drawImage(-shift, 0, image_);
  image_ = shifted;
  ClearUpperVectorState();
  scheduleRepaint();
}

void QtCanvas::text(double x, double y, const std::string& text, Color color) {
  flush();
  QPainter painter(&image_);
  QFont small = font();
  small.setPixelSize(9);
  painter.setFont(small);
  painter.setPen(ToQColor(color));
  const QPointF at = toPixels(x, y);
  painter.drawText(QRectF(at, QSizeF(image_.width(), image_.height())),
                   Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(text));
  painter.end();
  ClearUpperVectorState();
  scheduleRepaint();
}

void QtCanvas::copyImageFrom(const Canvas& other) {
  auto& source = const_cast<QtCanvas&>(dynamic_cast<const QtCanvas&>(other));
  const QImage& picture = source.image();
  pending_.clear();
  runs_.clear();
  clearTo_.reset();
  image_.fill(ToQColor(back_));
  QPainter(&image_).drawImage(0, 0, picture);
  ClearUpperVectorState();
  scheduleRepaint();
}

const QImage& QtCanvas::image() {
  flush();
  return image_;
}

void QtCanvas::flush() {
  if (!clearTo_ && pending_.empty()) return;
  if (clearTo_) {
    image_.fill(ToQColor(*clearTo_));
    clearTo_.reset();
  }
  // Thin lines inside the image go straight into its pixels; QPainter, opened only when needed,
  // paints wide pens and lines that reach outside. Both write at once, so the order holds.
  ThinLineWriter thin(image_);
  std::optional<QPainter> painter;
  const Run* painterRun = nullptr;
  const QLineF* line = pending_.data();
  for (const Run& run : runs_) {
    const QRgb rgb = ToQColor(run.color).rgb();
    for (size_t i = 0; i < run.count; ++i, ++line) {
      if (run.width == 1 && thin.draw(*line, rgb)) continue;
      if (!painter) painter.emplace(&image_);
      if (painterRun != &run) {
        painter->setPen(QPen(ToQColor(run.color), run.width));
        painterRun = &run;
      }
      painter->drawLine(*line);
    }
  }
  pending_.clear();
  runs_.clear();
  ClearUpperVectorState();
}

void QtCanvas::scheduleRepaint() {
  if (!repaintTimer_.isActive()) repaintTimer_.start();
}

void QtCanvas::paintEvent(QPaintEvent*) {
  flush();
  QPainter(this).drawImage(0, 0, image_);
}

void QtCanvas::mousePressEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  const double x = left_ + p.x() * scaleWidth_ / image_.width();
  const double y = top_ + p.y() * scaleHeight_ / image_.height();
  MouseButton button = MouseButton::Left;
  if (event->button() == Qt::RightButton) button = MouseButton::Right;
  if (event->button() == Qt::MiddleButton) button = MouseButton::Middle;
  if (model_) model_->mouseDown(button, x, y);
}

}  // namespace sv::ui
