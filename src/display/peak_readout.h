// The peak readout of the analyzer: the frequency and level of the highest bin inside the
// displayed range, refined between bins by a parabola through the decibel values of that bin and
// its two neighbours. Read from the live trace after the scaling pass, so the plot and the
// detector never see it.
#pragma once

#include <optional>
#include <string>

#include "audio/spectrum_state.h"
#include "core/main_form.h"
#include "core/ports.h"

namespace sv {

struct Peak {
  double frequencyHz = 0;
  double levelDb = 0;
};

// The highest bin of Trace1 (bins 0 .. FftSize / 2) whose frequency lies in fMin .. fMax. A bin
// at the edge of the range or of the spectrum, or a flat top, is not refined. Nothing when no bin
// lies in the range or the trace holds no finite level there.
std::optional<Peak> FindPeak(const SpectrumState& spectrum, double fMin, double fMax);

// "1000.2 Hz  -6.1 dB"
std::string PeakText(const Peak& peak);

// Writes the peak of the range the plot shows (Freq-Min .. Freq-Max) in the plot's upper margin,
// in the trace colour; nothing when the range holds no bin, or while Overwrite piles up traces
// (the readouts would pile up into an unreadable smear).
void DrawPeakReadout(Canvas& picture1, const SpectrumState& spectrum, const MainForm& form);

}  // namespace sv
