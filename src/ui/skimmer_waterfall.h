// The Skimmer window's waterfall of the band: newest line on top, coloured by level against each
// column's own noise floor, with the pitch axis below and each station's label at its pitch.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "app/skimmer_mode.h"

namespace sv::ui {

class SkimmerWaterfall : public QWidget {
 public:
  SkimmerWaterfall(const SkimmerMode& mode, QWidget* parent);

  // Brings the picture up to the lines the mode holds. Only the lines new since the last call
  // are coloured, the older ones move down; the whole picture is coloured again when the floors
  // are estimated afresh, or when the mode started over. Allocates nothing once the picture
  // exists at the band's width.
  void redraw();

  // One pixel per column and line, the newest line at the top; lines not heard yet are the
  // colour of no level.
  const QImage& picture() const { return image_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void estimateFloors();
  void colourLine(int row);

  const SkimmerMode& mode_;
  QImage image_;
  std::vector<float> floors_;
  std::vector<float> levels_;       // the lines shown, column after column, for the floors
  std::uint64_t drawnLines_ = 0;    // the mode's line count the picture shows
  std::uint64_t flooredLines_ = 0;  // the mode's line count at the last estimate of the floors
};

}  // namespace sv::ui
