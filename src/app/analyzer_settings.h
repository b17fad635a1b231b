// The analyzer's controls for a run over a recording (sonavista --spectrum).
#pragma once

namespace sv {

enum class TraceMode { Normal, MaxHold, Average };

// The analyzer's controls for a run; the defaults are the window's start-up values.
struct AnalyzerSettings {
  int samples = 4096;  // FFT size, one of the nine the Samples box offers
  int rate = 48000;    // Hz the recording is resampled to
  TraceMode mode = TraceMode::Normal;
  double fMinHz = 0;
  double fMaxHz = 3000;
  int refDb = 0;      // "Ref" scroll bar
  int dbPerDiv = 10;  // "dB/div" scroll bar
  bool operator==(const AnalyzerSettings&) const = default;
};

}  // namespace sv
