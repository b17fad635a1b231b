#include "audio/trace_memory.h"

#include "core/numbers.h"

namespace sv {

namespace {
constexpr int kLastStoredBin = 8192;  // the top slot of Trace2 is never written by a store
}  // namespace

TraceMemory::TraceMemory(SpectrumState& state, MainForm& form) : state_(state), form_(form) {
  form_.cmdStore.onClick = [this] { cmdStore_Click(); };
  form_.cmdDisplaytrace.onClick = [this] { cmdDisplaytrace_Click(); };
  form_.cmdTracemath.onClick = [this] { cmdTracemath_Click(); };
}

void TraceMemory::cmdStore_Click() {
  // The live trace covers bins 0 .. N/2; every higher bin repeats the last one's level, so a
  // stored trace never shows a stale tail from an earlier, larger FFT size.
  const auto lastBin = RoundToInt32(state_.FftSize / 2);
  if (!lastBin || *lastBin < 0 || *lastBin > kLastStoredBin) return;
  const int h = *lastBin;
  for (int i = 0; i <= h; ++i) state_.Trace2[i] = state_.Trace1[i];
  for (int i = h; i <= kLastStoredBin; ++i) state_.Trace2[i] = state_.Trace1[h];
  state_.Trace2Stored = true;
}

void TraceMemory::cmdDisplaytrace_Click() {
  if (state_.ShowTrace2) {
    state_.ShowTrace2 = false;
    form_.cmdDisplaytrace.setCaption("Display Trace 2");
  } else {
    state_.ShowTrace2 = true;
    form_.cmdDisplaytrace.setCaption("Trace 2 OFF");
  }
}

void TraceMemory::cmdTracemath_Click() {
  if (state_.TraceMath) {
    state_.TraceMath = false;
    form_.cmdTracemath.setCaption("Trace 1 - Trace 2 ON");
  } else {
    state_.TraceMath = true;
    form_.cmdTracemath.setCaption("Trace 1 - Trace 2 OFF");
  }
}

}  // namespace sv
