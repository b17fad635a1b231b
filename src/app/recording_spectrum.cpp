/*
 * Runs a SpecDisplay without a window by giving it substitute ports and driving its passes in a
 * plain loop. Run builds a new Rig, loads and activates the display, sets its controls, then calls
 * ProcessPass until the expected blocks are done or the input runs dry. The Rig outlives Run, so
 * display() can still read the final state.
 */
#include "app/recording_spectrum.h"

#include <cmath>

#include "adapters/memory_text_pane.h"
#include "adapters/recording_canvas.h"
#include "adapters/recording_key_sender.h"
#include "adapters/simulated_clock.h"
#include "app/headless_adapters.h"
#include "core/numbers.h"

namespace sv {

namespace {

// No user and no timers: when no block is ready the recording has ended.
class EndOfRecordingPump : public EventPump {
 public:
  std::function<void()> onEndOfRecording;
  void dispatchPending() override {}
  void waitForEvent() override {
    // The handler requests the quit, so the current pass still returns true and the next one ends
    // the loop.
    if (onEndOfRecording) onEndOfRecording();
  }
  void dispatchFor(int) override {}
};

}  // namespace

// display keeps references to the other members, so it stays last: built after them, destroyed
// before them.
struct RecordingSpectrum::Rig {
  explicit Rig(WaveInput& input, std::ostream& messages)
      : dialogs(messages),
        display(Platform{input, clock, pump, picture1, picture2, picture3, pane, dialogs, host,
                         browser, keys},
                /*dictionaryPath=*/"", /*settingsPath=*/"") {}
  SimulatedClock clock;
  EndOfRecordingPump pump;
  // Nothing is drawn while the blocks go by; the picture is drawn once, from the final points.
  NullCanvas picture1, picture2{249}, picture3{249};
  MemoryTextPane pane;
  MessageDialogs dialogs;
  NoWindowHost host;
  NoHelpBrowser browser;
  RecordingKeySender keys;
  SpecDisplay display;
};

RecordingSpectrum::RecordingSpectrum() = default;
RecordingSpectrum::~RecordingSpectrum() = default;

// Needs an earlier Run, as rig_ is null until then; another Run destroys the display returned
// before.
const SpecDisplay& RecordingSpectrum::display() const {
  return rig_->display;
}

long RecordingSpectrum::Run(HeadlessSource source, const AnalyzerSettings& settings, bool progress,
                            std::ostream& messages, std::ostream& progressOut) {
  rig_ = std::make_unique<Rig>(source.input, messages);
  SpecDisplay& display = rig_->display;
  MainForm& form = display.form;
  rig_->pump.onEndOfRecording = [&form] { form.Command1.click(); };

  display.Load();
  form.window.setVisible(true);
  display.Activate();
  // Run makes the passes itself, so no tick may start ProcessLoop, which would also unload the
  // display.
  form.Timer1.setEnabled(false);
  display.LoopPending = false;

  // The controls as the user would set them on the setup panel.
  form.cboBins.setText(NumberText(settings.samples));
  display.cboBins_Click();
  form.cboSRate.setText(NumberText(settings.rate));
  display.cboSRate_Click();
  form.optNormal.setValue(settings.mode == TraceMode::Normal);
  form.optMaxhold.setValue(settings.mode == TraceMode::MaxHold);
  form.optAverage.setValue(settings.mode == TraceMode::Average);
  form.txtFMin.setText(NumberText(settings.fMinHz));
  form.txtFMax.setText(NumberText(settings.fMaxHz));
  form.scrReflvl.setValue(settings.refDb);
  form.scrdBdiv.setValue(settings.dbPerDiv);

  const double samplesInFile = std::llround(source.durationSeconds * settings.rate);
  // 10.5 s at 8000 Hz is 84000 samples: 20 whole blocks of 4096, the last 2080 samples dropped.
  // With 800 samples the quotient is 0 and one padded block is processed.
  const long wholeBlocks = static_cast<long>(samplesInFile / settings.samples);
  const long blocks = std::max(wholeBlocks, samplesInFile > 0 ? 1L : 0L);
  ProgressBar bar(progressOut, static_cast<double>(blocks), progress);
  long processed = 0;
  while (processed < blocks) {
    // Read before the pass, because processing a block restarts capture and clears its done flag.
    // A pass that only waited is not counted.
    const bool blockReady = display.capture.blockDone();
    if (!display.ProcessPass()) break;
    if (blockReady) bar.show(static_cast<double>(++processed));
  }
  bar.finish();
  return processed;
}

}  // namespace sv
