#include "display/trace_scaler.h"

#include <cfloat>
#include <cmath>

#include "core/numbers.h"

namespace sv {

namespace {

constexpr double kTopClamp = -50;  // just above the top grid line, so an overload stays visible
constexpr double kBottomClamp = 1000;
constexpr double kUnitsPerDivision = 125;  // eight level divisions over 0..1000
constexpr float kTopLineOffset = 50;       // the top grid line stands for 50 dB + RefLevel

bool InSlots(int64_t index) {
  return index >= 0 && index < kTraceSlots;
}

double Clamped(double y) {
  if (y < kTopClamp) y = kTopClamp;
  if (y > kBottomClamp) y = kBottomClamp;
  return y;
}

}  // namespace

double TraceLevelAtPlotY(double y, const LevelState& level) {
  return (kTopLineOffset + level.RefLevel) - y / kUnitsPerDivision * level.DbPerDiv;
}

TraceScaler::TraceScaler(const SpectrumState& spectrum, const LevelState& level,
                         const MainForm& form, PlotPoints& points)
    : spectrum_(spectrum), level_(level), form_(form), points_(points) {}

void TraceScaler::ScaleTraces(int32_t lastBin) {
  // The limits are fixed for the whole pass, even when the detector retunes in the middle of it.
  const double fMin = LeadingNumber(form_.txtFMin.text());
  const double fMax = LeadingNumber(form_.txtFMax.text());
  if (listener_) listener_->beginPass();
  if (fMax <= fMin) return;

  // A step that cannot be computed (bin outside the arrays, zero dB/div, an undefined result)
  // leaves its value from the bin before, and the rest of the bin goes on with that.
  double y = 0;
  double w = 0;
  double x = 0;
  int64_t j = 0;
  for (int64_t i = 0; i <= lastBin; ++i) {
    const bool binInArrays = InSlots(i);
    const float dbPerDiv = level_.DbPerDiv;

    if (binInArrays && dbPerDiv != 0) {
      const double t1 = spectrum_.Trace1[i];
      // Difference mode drops the 50 dB term: equal traces sit at RefLevel / DbPerDiv.
      const double db = spectrum_.TraceMath ? level_.RefLevel + (spectrum_.Trace2[i] - t1)
                                            : (kTopLineOffset + level_.RefLevel) - t1;
      const double v = db / dbPerDiv * kUnitsPerDivision;
      if (!std::isnan(v)) y = v;
    }
    y = Clamped(y);
    if (InSlots(j)) points_.Trace1Y[j] = y;
    points_.BinY = y;

    if (spectrum_.ShowTrace2) {
      if (binInArrays && dbPerDiv != 0) {
        const double db =
            ((kTopLineOffset + level_.RefLevel) - spectrum_.Trace2[i]) + level_.Trace2Offset;
        const double v = db / dbPerDiv * kUnitsPerDivision;
        if (!std::isnan(v)) w = v;
      }
      w = Clamped(w);
      if (InSlots(j)) points_.Trace2Y[j] = w;
    }

    if (spectrum_.FftSize == 0 || spectrum_.SampleRate == 0) return;

    const double freq = static_cast<float>(i) / spectrum_.FftSize * spectrum_.SampleRate;
    if (std::isfinite(freq) && std::fabs(freq) <= FLT_MAX) {
      points_.BinFreq = static_cast<float>(freq);
    }

    if (listener_) listener_->bin(static_cast<int32_t>(i));

    const double binFreq = points_.BinFreq;
    const bool inRange = binFreq >= fMin && binFreq <= fMax;
    if (binFreq < fMin) {
      x = 0;  // bins below the range all land on point 0; the last one stays
    } else if (inRange) {
      const double v = 1000 * (binFreq - fMin) / (fMax - fMin);
      if (std::isfinite(v)) x = v;
    }
    if (binFreq > fMax) break;

    if (InSlots(j)) {
      points_.Trace1X[j] = x;
      points_.Trace2X[j] = x;
    }
    if (InSlots(j + 1)) {
      points_.Trace1X[j + 1] = kEndMark;
      points_.Trace2X[j + 1] = kEndMark;
    }
    if (inRange) ++j;
  }
  if (listener_) listener_->endPass();
}

}  // namespace sv
