#include "display/level_controls.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/numbers.h"

namespace sv {

namespace {

// Whole hertz for an axis label. The axis values are 16-bit in the window's own arithmetic, but
// a range typed beyond 32767 Hz (Freq-Max 100000) must not leave the axis stale or wrong: the
// label shows the rounded frequency itself, held to the 32-bit range for absurd entries, and an
// undefined value (an overflowing span) shows 0. Click-to-tune reads these labels back as numbers.
std::string AxisLabelText(double hertz) {
  if (const auto rounded = RoundToInt32(hertz)) return NumberText(*rounded);
  if (std::isnan(hertz)) return "0";
  return NumberText(hertz > 0 ? std::numeric_limits<int32_t>::max()
                              : std::numeric_limits<int32_t>::min());
}

}  // namespace

LevelControls::LevelControls(MainForm& form, LevelState& level, const DecodeFlags& flags,
                             SpectrumState& spectrum, TraceScaler& scaler, PlotDrawer& drawer)
    : form_(form),
      level_(level),
      flags_(flags),
      spectrum_(spectrum),
      scaler_(scaler),
      drawer_(drawer) {
  form_.scrReflvl.onChange = [this] {
    const int value = form_.scrReflvl.value();
    level_.RefLevel = static_cast<float>(value);
    form_.lblReflvl.setCaption("Ref: " + NumberText(value) + " dB");
    Redraw();
  };
  form_.scrdBdiv.onChange = [this] {
    const int value = form_.scrdBdiv.value();
    level_.DbPerDiv = static_cast<float>(value);
    form_.lbldBdiv.setCaption(NumberText(value) + " dB/div");
    // With AGC the detector owns the threshold; the new scale shows at the next block.
    if (!flags_.AgcOn) Redraw();
  };
  form_.scrT2Offset.onChange = [this] {
    const int value = form_.scrT2Offset.value();
    level_.Trace2Offset = static_cast<float>(value);
    form_.lblT2Offset.setCaption(NumberText(value) + " dB");
    Redraw();
  };
  form_.txtFMax.onChange = [this] { RelabelFrequencyAxis(); };
  form_.txtFMin.onChange = [this] { RelabelFrequencyAxis(); };
  form_.lbldBdiv.onMouseDown = [this](MouseButton button) {
    if (button == MouseButton::Right) form_.Command11.setVisible(true);
  };
  form_.scrGridBrightness.onChange = [this] {
    level_.GridColor = Grey(form_.scrGridBrightness.value());
    Redraw();
  };
  form_.scrBckBrightness.onChange = [this] {
    level_.BackColor = Grey(form_.scrBckBrightness.value());
    Redraw();
  };
  form_.chkBW.onClick = [this] { Redraw(); };
  form_.chkSmall.onClick = [this] { Redraw(); };
}

void LevelControls::Redraw() {
  // FftSize is a power of two, so half of it is exact; anything else is not a spectrum to scale.
  if (const auto lastBin = RoundToInt32(spectrum_.FftSize / 2)) scaler_.ScaleTraces(*lastBin);
  drawer_.DrawTraces(spectrum_.TraceColor);
}

void LevelControls::RelabelFrequencyAxis() {
  const double fMin = LeadingNumber(form_.txtFMin.text());
  const double fMax = LeadingNumber(form_.txtFMax.text());
  for (size_t i = 0; i < form_.Label9.size(); ++i) {
    const double hertz = (fMax - fMin) / 10 * static_cast<double>(i) + fMin;
    form_.Label9[i].setCaption(AxisLabelText(hertz));
  }
  // Only the empty plot: the traces come back with the next block or level redraw.
  drawer_.DrawGraticule();
}

}  // namespace sv
