// A picture box: a persistent image with a user coordinate scale. Lines are collected and drawn
// into the image in batches; the widget repaints at most about 60 times a second, however fast
// blocks arrive.
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/controls.h"
#include "core/ports.h"

namespace sv::ui {

class QtCanvas : public QWidget, public Canvas {
 public:
  explicit QtCanvas(QWidget* parent);
  // The picture box whose placement the widget follows and whose mouse handler it calls.
  void bind(PictureBox& model);

  void setScale(double left, double top, double width, double height) override;
  void setBackColor(Color color) override;
  void clear() override;
  void setPenWidth(int pixels) override;
  void line(double x1, double y1, double x2, double y2, Color color) override;
  void moveTo(double x, double y) override;
  void lineTo(double x, double y, Color color) override;
  int pixelWidth() const override { return image_.width(); }
  void scrollLeft(double units) override;
  void copyImageFrom(const Canvas& other) override;
  void text(double x, double y, const std::string& text, Color color) override;

  // The image with every pending line drawn.
  const QImage& image();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Consecutive queued lines of one colour and width.
  struct Run {
    Color color;
    int width;
    size_t count;
  };
  QPointF toPixels(double x, double y) const;
  void resizeImage(QSize size);
  void flush();
  void scheduleRepaint();

  PictureBox* model_ = nullptr;
  QImage image_;
  std::vector<QLineF> pending_;
  std::vector<Run> runs_;
  double left_ = 0, top_ = 0, scaleWidth_ = 1, scaleHeight_ = 1;
  Color back_ = 0;
  // A clear not yet painted into the image, with the colour it clears to.
  std::optional<Color> clearTo_;
  int penWidth_ = 1;
  QPointF pen_;
  QTimer repaintTimer_;
};

}  // namespace sv::ui
