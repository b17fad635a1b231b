// Canvases without a screen: RecordingCanvas keeps a list of every drawing call so tests can
// check what a picture box was asked to draw; NullCanvas discards everything (headless decoder).
#pragma once

#include <string>
#include <vector>

#include "core/ports.h"

namespace sv {

struct CanvasCall {
  enum class Kind {
    SetScale,       // x1, y1 = left, top; x2, y2 = width, height
    SetBackColor,   // color
    Clear,          // color = the back colour cleared to
    SetPenWidth,    // penWidth
    Line,           // (x1, y1) to (x2, y2) in color
    MoveTo,         // x1, y1
    LineTo,         // from the pen (x1, y1) to (x2, y2) in color
    ScrollLeft,     // x1 = units
    CopyImageFrom,  // source
    Text,           // text at (x1, y1) in color
  };
  Kind kind;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Color color = 0;
  int penWidth = 0;
  const Canvas* source = nullptr;
  std::string text = "";
};

class RecordingCanvas : public Canvas {
 public:
  explicit RecordingCanvas(int pixelWidth = 0) : pixelWidth_(pixelWidth) {}

  void setScale(double left, double top, double width, double height) override;
  void setBackColor(Color color) override;
  void clear() override;
  void setPenWidth(int pixels) override;
  void line(double x1, double y1, double x2, double y2, Color color) override;
  void moveTo(double x, double y) override;
  void lineTo(double x, double y, Color color) override;
  int pixelWidth() const override { return pixelWidth_; }
  void scrollLeft(double units) override;
  void copyImageFrom(const Canvas& other) override;
  void text(double x, double y, const std::string& text, Color color) override;

  const std::vector<CanvasCall>& calls() const { return calls_; }
  // Only the calls of one kind, in order.
  std::vector<CanvasCall> callsOf(CanvasCall::Kind kind) const;
  void forgetCalls() { calls_.clear(); }

  // The state the calls left behind.
  Color backColor() const { return backColor_; }
  int penWidth() const { return penWidth_; }
  double penX() const { return penX_; }
  double penY() const { return penY_; }

 private:
  int pixelWidth_;
  std::vector<CanvasCall> calls_;
  Color backColor_ = 0;
  int penWidth_ = 1;
  double penX_ = 0, penY_ = 0;
};

class NullCanvas : public Canvas {
 public:
  explicit NullCanvas(int pixelWidth = 0) : pixelWidth_(pixelWidth) {}
  void setScale(double, double, double, double) override {}
  void setBackColor(Color) override {}
  void clear() override {}
  void setPenWidth(int) override {}
  void line(double, double, double, double, Color) override {}
  void moveTo(double, double) override {}
  void lineTo(double, double, Color) override {}
  int pixelWidth() const override { return pixelWidth_; }
  void scrollLeft(double) override {}
  void copyImageFrom(const Canvas&) override {}
  void text(double, double, const std::string&, Color) override {}

 private:
  int pixelWidth_;
};

}  // namespace sv
