#include "app/headless_runner.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "adapters/memory_text_pane.h"
#include "adapters/recording_canvas.h"
#include "adapters/recording_key_sender.h"
#include "adapters/simulated_clock.h"
#include "app/headless_adapters.h"
#include "app/keyed_level.h"
#include "app/settled_start_input.h"
#include "app/spec_display.h"
#include "core/numbers.h"
#include "cw/pane_writer.h"
#include "display/trace_scaler.h"

namespace sv {

namespace {

// Timers and dispatching on simulated time: the clock stands at the end of the last block the
// input has finished, and a timer fires once the clock has passed its due time.
class SampleTimePump : public EventPump {
 public:
  SampleTimePump(SimulatedClock& clock, std::function<size_t()> samplesServed)
      : clock_(clock), samplesServed_(std::move(samplesServed)) {}

  void watch(Timer& timer) {
    timer.subscribe([this, &timer] {
      if (timer.enabled())
        due_[&timer] = clock_.ms() + timer.intervalMs();
      else
        due_.erase(&timer);
    });
  }

  void setRate(int rate) { rate_ = rate; }
  std::function<void()> onEndOfRecording;
  // Runs after every timer tick.
  std::function<void(const Timer&)> afterTick;

  void dispatchPending() override {
    if (rate_ > 0) {
      clock_.set(static_cast<int64_t>(
          std::floor(static_cast<double>(samplesServed_()) * 1000.0 / rate_)));
    }
    fireDueTimers();
  }

  void waitForEvent() override {
    // No block is ready: either the recording has ended or capture is closed; nothing else can
    // happen without a user, so the run ends.
    if (onEndOfRecording) onEndOfRecording();
  }

  void dispatchFor(int ms) override {
    clock_.advance(ms);
    fireDueTimers();
  }

 private:
  void fireDueTimers() {
    for (auto it = due_.begin(); it != due_.end();) {
      Timer* timer = it->first;
      if (it->second > clock_.ms()) {
        ++it;
        continue;
      }
      it->second += timer->intervalMs();
      timer->tick();  // may disable the timer, which erases its entry
      if (afterTick) afterTick(*timer);
      it = due_.upper_bound(timer);
    }
  }

  SimulatedClock& clock_;
  std::function<size_t()> samplesServed_;
  std::map<Timer*, int64_t> due_;
  int rate_ = 0;
};

// The pane keeps only its last few hundred characters; this one remembers what it trimmed off
// its start, so the whole decoded text can be printed at the end.
class TranscriptPane : public MemoryTextPane {
 public:
  void replaceSelection(const std::u16string& text) override {
    const std::u16string before = this->text();
    const int start = caret();
    const int length = selectionLength();
    if (text.empty() && start == kPaneTrimStart && length == kPaneTrim)
      trimmed_ += before.substr(kPaneTrimStart, length);
    MemoryTextPane::replaceSelection(text);
  }
  std::u16string transcript() const {
    const std::u16string now = text();
    if (now.empty()) return trimmed_;
    return now.substr(0, 1) + trimmed_ + now.substr(1);
  }

 private:
  std::u16string trimmed_;
};

std::string ToAscii(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// The passband's half width without the filter; a locked detector hears the lock's band, a
// free one follows the strongest tone over the range the tuning reaches.
constexpr double kPassbandHalfWidthHz = 100;

LevelProbe ProbeFor(const SpecDisplay& display, const DecodeSettings& controls) {
  LevelProbe probe;
  probe.fftSize = static_cast<int>(display.spectrum.FftSize);
  probe.rate = static_cast<uint32_t>(display.spectrum.SampleRate);
  const double low = controls.lockFreq ? controls.lockFreq->hz : kLowestLockHz;
  const double high = controls.lockFreq ? controls.lockFreq->hz : kHighestLockHz;
  probe.lowHz = low - kPassbandHalfWidthHz;
  probe.highHz = high + kPassbandHalfWidthHz;
  return probe;
}

// Plays the recording once to measure its keyed tone, sets the gain and starts it again from the
// beginning, before decode mode has read a single block.
void ChooseGain(SpecDisplay& display, HeadlessSource& source, const DecodeSettings& controls,
                std::ostream& messages) {
  display.capture.StopCapture();
  const std::optional<double> keyDown =
      KeyDownLevelDb(source.input, source.finished, ProbeFor(display, controls));
  const double line =
      TraceLevelAtPlotY(controls.threshold.value_or(display.form.Thresh.value()), display.levels);
  const std::optional<double> gain =
      keyDown ? AutoGainDb(*keyDown, line, kGainLimitDb) : std::nullopt;
  if (gain) {
    messages << "sonavista: --gain auto chose " << (*gain >= 0 ? "+" : "")
             << NumberText(RoundHalfEven(*gain * 10) / 10) << " dB\n";
  } else {
    messages << "sonavista: --gain auto found no keyed tone; the gain stays 0 dB\n";
  }
  if (source.setGainDb) source.setGainDb(gain.value_or(0));
  display.capture.StartCapture();
}

}  // namespace

std::string DecodeRecording(HeadlessSource source, const HeadlessOptions& options,
                            std::ostream& messages, std::ostream& progressOut) {
  SimulatedClock clock;
  clock.setSecondsSinceMidnight(12 * 3600);
  SettledStartInput input(source.input);
  SampleTimePump pump(clock, [&] { return input.silentSamples() + source.samplesServed(); });
  NullCanvas picture1, picture2(249), picture3(249);
  TranscriptPane pane;
  pane.setText(u" ");
  MessageDialogs dialogs(messages);
  NoWindowHost host;
  NoHelpBrowser browser;
  RecordingKeySender keys;  // a recording has no logger window to type into

  // The recording is decoded from the design values, whatever settings file the working folder
  // holds, and no settings file is written.
  SpecDisplay display(Platform{input, clock, pump, picture1, picture2, picture3, pane,
                               dialogs, host, browser, keys},
                      options.dictionaryPath, /*settingsPath=*/"");
  pump.watch(display.form.Timer2);
  ProgressBar progress(progressOut, source.durationSeconds, options.progress);
  pump.onEndOfRecording = [&] { display.form.Command1.click(); };

  display.Load();
  display.form.window.setVisible(true);
  display.Activate();
  display.form.AltSetup.setValue(options.altSetup ? 1 : 0);
  display.form.chkRobust.setValue(options.robust ? 1 : 0);
  display.form.DCW.click();
  pump.setRate(display.spectrum.SampleRate);
  if (options.autoGain) ChooseGain(display, source, options.controls, messages);
  // The settle timer ends the first second of decode mode; the operator sets the controls
  // then and plays the recording.
  pump.afterTick = [&](const Timer& timer) {
    if (&timer != &display.form.Timer2) return;
    ApplyDecodeSettings(display, options.controls);
    input.play();
  };

  display.form.Timer1.setEnabled(false);
  display.LoopPending = false;
  while (display.ProcessPass()) {
    const int rate = display.spectrum.SampleRate;
    if (rate > 0) progress.show(static_cast<double>(source.samplesServed()) / rate);
  }
  progress.finish();
  // A slow sender's last word gap can outlast the silence after the recording.
  display.robust.Finish();
  return ToAscii(pane.transcript());
}

}  // namespace sv
