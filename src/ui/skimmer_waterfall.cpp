#include "ui/skimmer_waterfall.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace sv::ui {

namespace {

constexpr int kAxisPixels = 18;
constexpr int kLabelLanes = 4;
// The colours span this many dB from the noise up.
constexpr float kBelowNoiseDb = 6, kAboveNoiseDb = 36;
constexpr float kFloorShare = 0.3f;
// The floors are estimated again once the lines that came since the last estimate make this
// share of the lines shown: every line while the first few come in, then about every three
// seconds, so that a full colouring costs little beside the new lines.
constexpr int kFloorEvery = 8;

// Dark blue through cyan and yellow to red, by level from 0 to 1.
QRgb LevelColour(float level) {
  level = std::clamp(level, 0.0f, 1.0f);
  const float r = std::clamp(3 * level - 1.2f, 0.0f, 1.0f);
  const float g =
      std::clamp(level < 0.75f ? 2 * level - 0.2f : 3.0f - 3 * level + 0.2f, 0.0f, 1.0f);
  const float b = std::clamp(level < 0.4f ? 0.35f + 1.6f * level : 1.6f - 2 * level, 0.0f, 1.0f);
  return qRgb(static_cast<int>(255 * r), static_cast<int>(255 * g), static_cast<int>(255 * b));
}

// What stands for a station on the waterfall: its call, or its first characters until one is
// heard.
QString Label(const skimmer::StationEntry& s) {
  if (!s.call.empty()) return QString::fromStdString(s.call);
  return QString::fromStdString(s.text.substr(0, 8)).trimmed();
}

}  // namespace

SkimmerWaterfall::SkimmerWaterfall(const SkimmerMode& mode, QWidget* parent)
    : QWidget(parent), mode_(mode) {
  setObjectName(QStringLiteral("SkimmerWaterfall"));
  setMinimumHeight(160);
}

void SkimmerWaterfall::redraw() {
  const int columns = mode_.columns(), rows = mode_.rows();
  const std::uint64_t lines = mode_.lines();
  const std::uint64_t fresh = lines - drawnLines_;
  drawnLines_ = lines;
  if (columns <= 0 || rows <= 0) {
    image_ = QImage();
    update();
    return;
  }
  bool whole = false;
  if (image_.width() != columns) {
    image_ = QImage(columns, SkimmerMode::kWaterfallRows, QImage::Format_RGB32);
    whole = true;
  }
  // When the mode started over, or more lines came than it keeps, the lines since the last
  // estimate outnumber those shown: the floors are estimated again and every line coloured.
  if (whole || (lines - flooredLines_) * kFloorEvery >= static_cast<std::uint64_t>(rows)) {
    estimateFloors();
    flooredLines_ = lines;
    whole = true;
  }
  if (whole) {
    for (int r = 0; r < rows; ++r) colourLine(r);
    const QRgb none = LevelColour(0);
    for (int r = rows; r < image_.height(); ++r)
      std::fill_n(reinterpret_cast<QRgb*>(image_.scanLine(r)), columns, none);
  } else if (fresh > 0) {
    const int moved = static_cast<int>(fresh);
    std::memmove(image_.scanLine(moved), image_.constScanLine(0),
                 static_cast<std::size_t>(image_.bytesPerLine()) *
                     static_cast<std::size_t>(image_.height() - moved));
    for (int r = 0; r < moved; ++r) colourLine(r);
  }
  update();
}

// Each column against its own floor (the noise there, which a receiver's filter shapes): a low
// share of its levels over the lines shown.
void SkimmerWaterfall::estimateFloors() {
  const int columns = mode_.columns(), rows = mode_.rows();
  const auto height = static_cast<std::size_t>(rows);
  floors_.resize(static_cast<std::size_t>(columns));
  // Sized for the most lines at once, so that it grows only with the band.
  levels_.resize(static_cast<std::size_t>(columns) * SkimmerMode::kWaterfallRows);
  for (int r = 0; r < rows; ++r) {
    const float* line = mode_.row(r);
    for (int c = 0; c < columns; ++c)
      levels_[static_cast<std::size_t>(c) * height + static_cast<std::size_t>(r)] = line[c];
  }
  const auto share = static_cast<std::ptrdiff_t>(kFloorShare * (rows - 1));
  for (int c = 0; c < columns; ++c) {
    const auto first = levels_.begin() + static_cast<std::ptrdiff_t>(c) * rows;
    std::nth_element(first, first + share, first + rows);
    floors_[static_cast<std::size_t>(c)] = first[share];
  }
}

void SkimmerWaterfall::colourLine(int row) {
  const float* levels = mode_.row(row);
  auto* line = reinterpret_cast<QRgb*>(image_.scanLine(row));
  for (int c = 0; c < mode_.columns(); ++c)
    line[c] = LevelColour((levels[c] - floors_[static_cast<std::size_t>(c)] + kBelowNoiseDb) /
                          (kBelowNoiseDb + kAboveNoiseDb));
}

void SkimmerWaterfall::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  const QRect plot(0, 0, width(), height() - kAxisPixels);
  if (!image_.isNull()) p.drawImage(plot, image_);
  const double low = mode_.lowHz(), span = mode_.binHz() * std::max(1, mode_.columns());
  if (span <= 0 || mode_.columns() <= 0) return;
  auto xOf = [&](double hz) { return static_cast<int>((hz - low) / span * width()); };
  // The axis: a tick at every round step that leaves room for its number.
  p.setPen(Qt::white);
  double step = 100;
  while (span / step * 60 > width()) step *= step == 100 || step == 1000 ? 5 : 2;
  for (double hz = std::ceil(low / step) * step; hz < low + span; hz += step) {
    const int x = xOf(hz);
    p.drawLine(x, plot.bottom(), x, plot.bottom() + 4);
    p.drawText(x + 2, height() - 3, QString::number(hz, 'f', 0));
  }
  QFont f = p.font();
  f.setBold(true);
  p.setFont(f);
  int lane = 0;
  for (const skimmer::StationEntry& s : mode_.stations().stations()) {
    if (s.gone) continue;
    const int x = xOf(s.pitchHz);
    const int y = 14 + 16 * (lane++ % kLabelLanes);
    p.setPen(QColor(255, 255, 255));
    p.drawLine(x, y + 2, x, y + 8);
    p.drawText(x + 2, y, Label(s));
  }
}

}  // namespace sv::ui
