/*
 * Turns each drawing call into a CanvasCall appended to calls_, and keeps the back colour, pen
 * width and pen position that later calls depend on. Those values are copied into the records, so
 * a test can read one entry without replaying the ones before it.
 */
#include "adapters/recording_canvas.h"

namespace sv {

using Kind = CanvasCall::Kind;

void RecordingCanvas::setScale(double left, double top, double width, double height) {
  // Width and height travel in x2 and y2; they are sizes here, not a corner. The scale is recorded
  // only and does not convert later coordinates.
  calls_.push_back({.kind = Kind::SetScale, .x1 = left, .y1 = top, .x2 = width, .y2 = height});
}

void RecordingCanvas::setBackColor(Color color) {
  backColor_ = color;
  calls_.push_back({.kind = Kind::SetBackColor, .color = color});
}

void RecordingCanvas::clear() {
  calls_.push_back({.kind = Kind::Clear, .color = backColor_});
}

void RecordingCanvas::setPenWidth(int pixels) {
  penWidth_ = pixels;
  calls_.push_back({.kind = Kind::SetPenWidth, .penWidth = pixels});
}

void RecordingCanvas::line(double x1, double y1, double x2, double y2, Color color) {
  // Designated initialisers must follow the order in which CanvasCall declares its fields.
  calls_.push_back({.kind = Kind::Line,
                    .x1 = x1,
                    .y1 = y1,
                    .x2 = x2,
                    .y2 = y2,
                    .color = color,
                    .penWidth = penWidth_});
  // The pen ends at the line's far end, so a following lineTo continues from there.
  penX_ = x2;
  penY_ = y2;
}

void RecordingCanvas::moveTo(double x, double y) {
  calls_.push_back({.kind = Kind::MoveTo, .x1 = x, .y1 = y});
  penX_ = x;
  penY_ = y;
}

void RecordingCanvas::lineTo(double x, double y, Color color) {
  // The start is read from the pen before it moves: moveTo(1, 2) then lineTo(5, 6) records (1, 2)
  // to (5, 6).
  calls_.push_back({.kind = Kind::LineTo,
                    .x1 = penX_,
                    .y1 = penY_,
                    .x2 = x,
                    .y2 = y,
                    .color = color,
                    .penWidth = penWidth_});
  penX_ = x;
  penY_ = y;
}

void RecordingCanvas::scrollLeft(double units) {
  calls_.push_back({.kind = Kind::ScrollLeft, .x1 = units});
}

void RecordingCanvas::copyImageFrom(const Canvas& other) {
  // Only the address is stored, so the source must still exist if a test looks through it.
  calls_.push_back({.kind = Kind::CopyImageFrom, .source = &other});
}

void RecordingCanvas::text(double x, double y, const std::string& text, Color color) {
  calls_.push_back({.kind = Kind::Text, .x1 = x, .y1 = y, .color = color, .text = text});
}

std::vector<CanvasCall> RecordingCanvas::callsOf(Kind kind) const {
  std::vector<CanvasCall> result;
  for (const CanvasCall& call : calls_)
    if (call.kind == kind) result.push_back(call);
  return result;
}

}  // namespace sv
