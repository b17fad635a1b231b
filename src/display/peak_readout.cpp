#include "display/peak_readout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/numbers.h"

namespace sv {

std::optional<Peak> FindPeak(const SpectrumState& spectrum, double fMin, double fMax) {
  const double n = spectrum.FftSize;
  const double rate = spectrum.SampleRate;
  if (!(n >= 2) || !(rate > 0)) return std::nullopt;
  const double binHz = rate / n;
  const int lastBin = static_cast<int>(n / 2);
  // First and last bin inside the range.
  const int first = std::max(0, static_cast<int>(std::ceil(fMin / binHz)));
  const int last = std::min(lastBin, static_cast<int>(std::floor(fMax / binHz)));
  const auto& trace = spectrum.Trace1;

  int best = -1;
  for (int k = first; k <= last; ++k) {
    if (std::isfinite(trace[k]) && (best < 0 || trace[k] > trace[best])) best = k;
  }
  if (best < 0) return std::nullopt;

  Peak peak{best * binHz, trace[best]};
  if (best > first && best < last) {
    const double a = trace[best - 1], b = trace[best], c = trace[best + 1];
    const double curvature = a - 2 * b + c;
    // A top that does not bend down (equal neighbours on both sides) has no vertex to find.
    if (std::isfinite(a) && std::isfinite(c) && curvature < 0) {
      const double offset = 0.5 * (a - c) / curvature;
      peak.frequencyHz = (best + offset) * binHz;
      peak.levelDb = b - 0.25 * (a - c) * offset;
    }
  }
  return peak;
}

namespace {
// One decimal, with a point whatever the user's locale (the window sets the C library's locale).
std::string OneDecimal(double value) {
  char text[40];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
  return std::string(text, end.ptr);
}
}  // namespace

std::string PeakText(const Peak& peak) {
  return OneDecimal(peak.frequencyHz) + " Hz  " + OneDecimal(peak.levelDb) + " dB";
}

void DrawPeakReadout(Canvas& picture1, const SpectrumState& spectrum, const MainForm& form) {
  if (form.chkOverWrite.checked()) return;
  const auto peak =
      FindPeak(spectrum, LeadingNumber(form.txtFMin.text()), LeadingNumber(form.txtFMax.text()));
  // Above the top grid line, right of the centre: the traces never reach there.
  if (peak) picture1.text(600, -95, PeakText(*peak), spectrum.TraceColor);
}

}  // namespace sv
