// Trace 2 memory: "Store Trace 2" copies the live trace into Trace2, "Display Trace 2" shows it
// beside the live one, "Trace 1 - Trace 2" draws their difference instead of the live trace.
// The buttons only change data, flags and captions; the next block or redraw shows the result.
#pragma once

#include "audio/spectrum_state.h"
#include "core/main_form.h"

namespace sv {

class TraceMemory {
 public:
  // Installs the click handling of form.cmdStore, form.cmdDisplaytrace and form.cmdTracemath.
  TraceMemory(SpectrumState& state, MainForm& form);
  TraceMemory(const TraceMemory&) = delete;
  TraceMemory& operator=(const TraceMemory&) = delete;

 private:
  void cmdStore_Click();
  void cmdDisplaytrace_Click();
  void cmdTracemath_Click();

  SpectrumState& state_;
  MainForm& form_;
};

}  // namespace sv
