// The lines a recording canvas was asked to draw, in a form tests can compare and print.
#pragma once

#include <ostream>
#include <vector>

#include "adapters/recording_canvas.h"

namespace sv {

struct DrawnLine {
  double x1, y1, x2, y2;
  Color color;
  bool operator==(const DrawnLine&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const DrawnLine& l) {
  return out << "(" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ") colour "
             << l.color;
}

inline std::vector<DrawnLine> LinesOf(const RecordingCanvas& canvas) {
  std::vector<DrawnLine> lines;
  for (const CanvasCall& call : canvas.callsOf(CanvasCall::Kind::Line))
    lines.push_back({call.x1, call.y1, call.x2, call.y2, call.color});
  return lines;
}

// The 24 lines of an empty plot: 11 vertical and 9 horizontal grid lines, two centre lines, then
// the red threshold and cross lines.
inline std::vector<DrawnLine> GraticuleLines(Color grid, double thresh, double cross) {
  std::vector<DrawnLine> lines;
  for (int x = 0; x <= 1000; x += 100) lines.push_back({double(x), 0, double(x), 1000, grid});
  for (int y = 0; y <= 1000; y += 125) lines.push_back({0, double(y), 1000, double(y), grid});
  lines.push_back({500, -20, 500, 1020, grid});
  lines.push_back({-20, 500, 1020, 500, grid});
  lines.push_back({0, thresh, 1000, thresh, kRed});
  lines.push_back({cross, 0, cross, 1000, kRed});
  return lines;
}

}  // namespace sv
