// Per-block cost of the live spectrum display, drawn into the real Qt picture box.
//
// The window logic (SpecDisplay) runs in its start-up analyzer state with a scripted sound card
// fed with a noisy CW signal, and the spectrum plot is a ui::QtCanvas of the plot's real size,
// rendered offscreen. Every drawing benchmark ends with QtCanvas::image(), which paints the
// queued lines into the QImage, so the QPainter work is counted, not only the queueing. The
// plot covers the whole band (0 Hz to half the sample rate) with trace 2 shown: at 16384
// samples that is 8193 points per trace, the most the plot ever draws.
//
//   MergeBlock     decibels of one transform merged into trace 1
//   ScaleTraces    both traces onto the plot, every bin handed to the CW detector
//   DrawTraces     graticule and both polylines, painted
//   PlotBlock      the three above: what one block costs the display
//   WholeBlock     a block arriving at the sound card, then everything the loop does with it:
//                  read the samples, FFT, merge, scale, draw, paint, queue the buffer again
//
// Argument: FFT size (samples per block) at 48000 Hz. The budget of one block is its duration,
// N / 48000 s: 1.33 ms at 64 samples (750 blocks a second). "realtime" is seconds of audio the
// pipeline gets through per second; above 1 it keeps up.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "adapters/fake_event_pump.h"
#include "adapters/memory_text_pane.h"
#include "adapters/recording_key_sender.h"
#include "adapters/scripted_wave_input.h"
#include "adapters/simulated_clock.h"
#include "app/headless_adapters.h"
#include "app/spec_display.h"
#include "cwgen/cw_generator.h"
#include "ui/qt_canvas.h"

namespace sv {
namespace {

constexpr int kSampleRate = 48000;

class SilentDialogs : public Dialogs {
 public:
  void message(const std::string&, const std::string&) override {}
  std::optional<FontChoice> chooseFont(const FontChoice&) override { return std::nullopt; }
};

// Ten seconds of 20 wpm CW at 700 Hz in white noise (10 dB SNR in 500 Hz), played in a loop.
const std::vector<int16_t>& TestSignal() {
  static const std::vector<int16_t> clip = [] {
    cwgen::Options options;
    options.sampleRate = kSampleRate;
    options.snrDb = 10;
    return cwgen::Generate("CQ CQ CQ DE SONAVISTA SONAVISTA K", options);
  }();
  return clip;
}

// The window logic with the real plot canvas, in the analyzer state at `fftSize` samples with
// trace 2 stored and shown, after one block has arrived.
class DisplayRig {
 public:
  explicit DisplayRig(int fftSize) {
    // The canvases sit in a window that is never shown, as the hidden strip copy does.
    picture1_.bind(display_.form.Picture1);
    picture2_.bind(display_.form.Picture2);
    picture3_.bind(display_.form.Picture3);
    display_.Load();
    display_.form.window.setVisible(true);
    display_.Activate();
    // The benchmark drives the loop one pass at a time.
    display_.form.Timer1.setEnabled(false);
    display_.LoopPending = false;

    const auto& sizes = display_.form.cboBins.items();
    for (size_t i = 0; i < sizes.size(); ++i) {
      if (sizes[i] == std::to_string(fftSize)) display_.form.cboBins.choose(static_cast<int>(i));
    }
    display_.form.txtFMin.setText("0");
    display_.form.txtFMax.setText(std::to_string(kSampleRate / 2));

    deliverBlock();
    display_.ProcessPass();
    display_.form.cmdStore.click();
    display_.form.cmdDisplaytrace.click();
    deliverBlock();
    display_.ProcessPass();
    picture1_.image();
  }

  // The next FftSize samples of the test signal reach the sound card and fill the buffer.
  void deliverBlock() {
    const auto& clip = TestSignal();
    const size_t n = static_cast<size_t>(display_.spectrum.FftSize);
    if (position_ + n > clip.size()) position_ = 0;
    wave_.deliver(std::span<const int16_t>(clip.data() + position_, n));
    position_ += n;
  }

  SpecDisplay& display() { return display_; }
  ui::QtCanvas& plot() { return picture1_; }
  int fftSize() const { return static_cast<int>(display_.spectrum.FftSize); }
  int pointsPerTrace() const { return fftSize() / 2 + 1; }

 private:
  QWidget window_;
  ui::QtCanvas picture1_{&window_}, picture2_{&window_}, picture3_{&window_};
  ScriptedWaveInput wave_;
  SimulatedClock clock_;
  FakeEventPump pump_;
  MemoryTextPane pane_;
  SilentDialogs dialogs_;
  NoWindowHost host_;
  NoHelpBrowser browser_;
  RecordingKeySender keys_;
  SpecDisplay display_{Platform{wave_, clock_, pump_, picture1_, picture2_, picture3_, pane_,
                                dialogs_, host_, browser_, keys_},
                       "no-dictionary.txt"};
  size_t position_ = 0;
};

std::unique_ptr<DisplayRig> MakeRig(benchmark::State& state) {
  auto rig = std::make_unique<DisplayRig>(static_cast<int>(state.range(0)));
  if (rig->fftSize() != state.range(0) || !rig->display().spectrum.ShowTrace2)
    state.SkipWithError("the rig did not reach the wanted FFT size with trace 2 shown");
  return rig;
}

void ReportBlocks(benchmark::State& state, const DisplayRig& rig) {
  const double blocks = static_cast<double>(state.iterations());
  state.counters["blocks/s"] = benchmark::Counter(blocks, benchmark::Counter::kIsRate);
  state.counters["realtime"] =
      benchmark::Counter(blocks * rig.fftSize() / kSampleRate, benchmark::Counter::kIsRate);
  state.counters["points"] = 2.0 * rig.pointsPerTrace();
}

void BM_MergeBlock(benchmark::State& state) {
  auto rig = MakeRig(state);
  for (auto _ : state) {
    rig->display().spectrumInput.MergeBlock();
    benchmark::DoNotOptimize(rig->display().spectrum.Trace1.data());
  }
  ReportBlocks(state, *rig);
}

void BM_ScaleTraces(benchmark::State& state) {
  auto rig = MakeRig(state);
  const int lastBin = rig->fftSize() / 2;
  for (auto _ : state) {
    rig->display().scaler.ScaleTraces(lastBin);
    benchmark::DoNotOptimize(rig->display().points.Trace1Y.data());
  }
  ReportBlocks(state, *rig);
}

void BM_DrawTraces(benchmark::State& state) {
  auto rig = MakeRig(state);
  for (auto _ : state) {
    rig->display().drawer.DrawTraces(rig->display().spectrum.TraceColor);
    benchmark::DoNotOptimize(rig->plot().image().constBits());
  }
  ReportBlocks(state, *rig);
}

void BM_PlotBlock(benchmark::State& state) {
  auto rig = MakeRig(state);
  for (auto _ : state) {
    rig->display().DrawSpectrum();
    benchmark::DoNotOptimize(rig->plot().image().constBits());
  }
  ReportBlocks(state, *rig);
}

void BM_WholeBlock(benchmark::State& state) {
  auto rig = MakeRig(state);
  for (auto _ : state) {
    rig->deliverBlock();
    if (!rig->display().ProcessPass()) state.SkipWithError("the loop ended");
    benchmark::DoNotOptimize(rig->plot().image().constBits());
  }
  ReportBlocks(state, *rig);
}

void FftSizes(benchmark::internal::Benchmark* b) {
  b->ArgName("samples")->Arg(16384)->Arg(4096)->Arg(64)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_MergeBlock)->Apply(FftSizes);
BENCHMARK(BM_ScaleTraces)->Apply(FftSizes);
BENCHMARK(BM_DrawTraces)->Apply(FftSizes);
BENCHMARK(BM_PlotBlock)->Apply(FftSizes);
BENCHMARK(BM_WholeBlock)->Apply(FftSizes);

}  // namespace
}  // namespace sv

int main(int argc, char** argv) {
  // The picture box needs a QApplication; no screen is needed to paint into its image.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
