// The peak readout of the analyzer: the frequency and level of the highest bin inside the
// displayed range, refined between bins by a parabola through the decibel values of that bin and
// its two neighbours. Read from the live trace after the scaling pass, so the plot and the
// detector never see it.
#pragma once

#include <optional>
#include <string>

#include "audio/spectrum_state.h"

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

}  // namespace sv
