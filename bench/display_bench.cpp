// The per-block cost of the display: one scaling pass and one plot drawing of the largest
// spectrum (8193 bins), with the drawing going to a canvas that discards it.
#include <benchmark/benchmark.h>

#include <memory>

#include "adapters/recording_canvas.h"
#include "display/plot_drawer.h"
#include "display/trace_scaler.h"

namespace sv {
namespace {

struct Plot {
  Plot() {
    spectrum.FftSize = 16384;
    spectrum.SampleRate = 48000;
    spectrum.ShowTrace2 = true;
    for (int i = 0; i < kTraceSlots; ++i) {
      spectrum.Trace1[i] = -60 + (i % 97);
      spectrum.Trace2[i] = -40 + (i % 31);
    }
    level.DbPerDiv = 10;
    form.txtFMax.setText("24000");
  }
  SpectrumState spectrum;
  LevelState level;
  MainForm form;
  PlotPoints points;
  NullCanvas canvas;
  TraceScaler scaler{spectrum, level, form, points};
  PlotDrawer drawer{canvas, form, level, points, spectrum};
};

void BM_ScaleTraces(benchmark::State& state) {
  auto plot = std::make_unique<Plot>();
  for (auto _ : state) {
    plot->scaler.ScaleTraces(8192);
    benchmark::DoNotOptimize(plot->points.Trace1Y[8192]);
  }
}
BENCHMARK(BM_ScaleTraces);

void BM_DrawTraces(benchmark::State& state) {
  auto plot = std::make_unique<Plot>();
  plot->scaler.ScaleTraces(8192);
  for (auto _ : state) plot->drawer.DrawTraces(1113872);
}
BENCHMARK(BM_DrawTraces);

}  // namespace
}  // namespace sv

BENCHMARK_MAIN();
