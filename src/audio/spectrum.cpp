#include "audio/spectrum.h"

#include "audio/fft.h"
#include "core/numbers.h"

namespace sv {

Spectrum::Spectrum(SpectrumState& state, MainForm& form, const DecodeFlags& flags)
    : state_(state), form_(form), flags_(flags) {
  form_.scrAVG.onChange = [this] {
    form_.lblAV.setCaption("Av " + NumberText(form_.scrAVG.value()));
  };
}

void Spectrum::GetAudio(const Capture& capture) {
  state_.TraceColor = kTraceGreen;
  // The first second of decode mode: keep the previous transform while the receiver settles.
  if (flags_.SettleHold) return;
  const auto n = RoundToInt16(state_.FftSize);
  if (!n || *n < 0 || *n > kMaxFftSize) return;
  for (int i = 0; i < *n; ++i) {
    state_.SampleValue = capture.ReadSample(i);
    state_.SampleRe[i] = state_.SampleValue;
    state_.SampleIm[i] = 0;
  }
  ComputeFFT(*n, state_.SampleRe.data(), state_.SampleIm.data());
}

void Spectrum::MergeBlock() {
  const auto lastBin = RoundToInt32(state_.FftSize / 2);
  if (!lastBin || *lastBin < 0 || *lastBin >= kTraceSlots) return;
  // No event runs inside a block, so the mode and the weight cannot change halfway through.
  const bool normal = form_.optNormal.value();
  const bool maxHold = form_.optMaxhold.value();
  const bool average = form_.optAverage.value();
  const double weight = form_.scrAVG.value();  // 1 .. 100: the scroll bar refuses 0
  for (int i = 0; i <= *lastBin; ++i) {
    const double level = BinLevelDb(state_.SampleRe[i], state_.SampleIm[i]);
    double& trace = state_.Trace1[i];
    if (normal) trace = level;
    if (maxHold && level > trace) trace = level;
    if (average) trace = trace + (level - trace) / weight;
  }
}

}  // namespace sv
