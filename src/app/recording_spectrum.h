// The analyzer run over a whole recording without a window: the window's own logic (capture,
// transform, decibels, trace mode, scaling) fed block after block from a recording, so that its
// final trace is the one the window would show after the last block.
#pragma once

#include <memory>
#include <ostream>

#include "app/analyzer_settings.h"
#include "app/headless_runner.h"
#include "app/spec_display.h"

namespace sv {

class RecordingSpectrum {
 public:
  RecordingSpectrum();
  ~RecordingSpectrum();
  RecordingSpectrum(const RecordingSpectrum&) = delete;
  RecordingSpectrum& operator=(const RecordingSpectrum&) = delete;

  // Sets the controls as `settings` says and processes every whole block of the recording; the
  // zero-padded partial block at its end is left out, since it would pull a Normal trace down,
  // unless the recording is shorter than one block. Returns the number of blocks processed.
  // `source.durationSeconds` must be the recording's length.
  long Run(HeadlessSource source, const AnalyzerSettings& settings, bool progress,
           std::ostream& messages, std::ostream& progressOut);

  // The window's logic after the run: its trace, scaled points, levels and controls.
  const SpecDisplay& display() const;

 private:
  struct Rig;
  std::unique_ptr<Rig> rig_;
};

}  // namespace sv
