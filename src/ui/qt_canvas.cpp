#include "ui/qt_canvas.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/control_views.h"
#include "ui/twips.h"

namespace sv::ui {

namespace {
constexpr int kRepaintIntervalMs = 16;
}  // namespace

QtCanvas::QtCanvas(QWidget* parent) : QWidget(parent), image_(1, 1, QImage::Format_RGB32) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  image_.fill(Qt::black);
  pending_.reserve(2 * 8200);
  repaintTimer_.setSingleShot(true);
  repaintTimer_.setInterval(kRepaintIntervalMs);
  connect(&repaintTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void QtCanvas::resizeEvent(QResizeEvent*) { resizeImage(size()); }

void QtCanvas::resizeImage(QSize newSize) {
  // The user scale starts as pixels until the logic sets its own.
  newSize = newSize.expandedTo(QSize(1, 1));
  if (image_.size() == newSize) return;
  const bool pixelScale = left_ == 0 && top_ == 0 && scaleWidth_ == image_.width() &&
                          scaleHeight_ == image_.height();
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

void QtCanvas::setBackColor(Color color) { back_ = color; }

void QtCanvas::clear() {
  pending_.clear();
  image_.fill(ToQColor(back_));
  scheduleRepaint();
}

void QtCanvas::setPenWidth(int pixels) { penWidth_ = pixels < 1 ? 1 : pixels; }

void QtCanvas::line(double x1, double y1, double x2, double y2, Color color) {
  pending_.push_back({QLineF(toPixels(x1, y1), toPixels(x2, y2)), color, penWidth_});
  pen_ = QPointF(x2, y2);
  scheduleRepaint();
}

void QtCanvas::moveTo(double x, double y) { pen_ = QPointF(x, y); }

void QtCanvas::lineTo(double x, double y, Color color) { line(pen_.x(), pen_.y(), x, y, color); }

void QtCanvas::scrollLeft(double units) {
  flush();
  const int shift = static_cast<int>(std::lround(units * image_.width() / scaleWidth_));
  if (shift <= 0) return;
  QImage shifted(image_.size(), image_.format());
  shifted.fill(ToQColor(back_));
  QPainter(&shifted).drawImage(-shift, 0, image_);
  image_ = shifted;
  scheduleRepaint();
}

void QtCanvas::copyImageFrom(const Canvas& other) {
  auto& source = const_cast<QtCanvas&>(dynamic_cast<const QtCanvas&>(other));
  const QImage& picture = source.image();
  pending_.clear();
  image_.fill(ToQColor(back_));
  QPainter(&image_).drawImage(0, 0, picture);
  scheduleRepaint();
}

const QImage& QtCanvas::image() {
  flush();
  return image_;
}

void QtCanvas::flush() {
  if (pending_.empty()) return;
  QPainter painter(&image_);
  // Consecutive lines of one colour go to the painter in one call.
  size_t run = 0;
  while (run < pending_.size()) {
    size_t end = run + 1;
    while (end < pending_.size() && pending_[end].color == pending_[run].color &&
           pending_[end].width == pending_[run].width)
      ++end;
    painter.setPen(QPen(ToQColor(pending_[run].color), pending_[run].width));
    for (size_t i = run; i < end; ++i) painter.drawLine(pending_[i].line);
    run = end;
  }
  pending_.clear();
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
