// The robust decoder's library pieces on a second of 48 kHz audio (a keyed tone in noise) in
// blocks of 480 samples: the front end (libsoxr to 8 kHz, and liquid-dsp's resampler it was
// chosen over), the channel, its last low-pass stage (ours, and liquid-dsp's decimator it was
// chosen over) and the tone finder. Items are input samples, so items per second
// over 48000 is the factor of real time.
#include <benchmark/benchmark.h>

// liquid-dsp's C header takes std::complex for its complex types once <complex> is in.
#include <complex>
#include <liquid/liquid.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "robust_cw/channel.h"
#include "robust_cw/fir_decimator.h"
#include "robust_cw/front_end.h"
#include "robust_cw/tone_finder.h"

namespace sv::robust {
namespace {

constexpr int kInputRate = 48000;
constexpr std::size_t kBlock = 480;

std::vector<float> KeyedToneInNoise(int rate, int seconds = 1) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
  std::vector<float> x(static_cast<std::size_t>(rate) * seconds);
  for (std::size_t n = 0; n < x.size(); ++n) {
    const bool down = (n * 20 / rate) % 2 == 0;
    x[n] = noise(rng) +
           (down ? 0.3f * std::sin(2 * std::numbers::pi_v<float> * 700 * n / rate) : 0.0f);
  }
  return x;
}

void Report(benchmark::State& state, std::size_t samples) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * samples));
}

void BM_FrontEndSoxrTo8k(benchmark::State& state) {
  const std::vector<float> in = KeyedToneInNoise(kInputRate);
  Built<FrontEnd> built = FrontEnd::Make(kInputRate, 8000);
  FrontEnd& frontEnd = built.piece();
  std::vector<float> out(frontEnd.outputCapacity(kBlock));
  for (auto _ : state) {
    for (std::size_t i = 0; i < in.size(); i += kBlock) {
      benchmark::DoNotOptimize(frontEnd.process({in.data() + i, kBlock}, out));
    }
  }
  Report(state, in.size());
}
BENCHMARK(BM_FrontEndSoxrTo8k);

// The other candidate for the front end: liquid-dsp's multi-stage resampler (two half-band
// stages and an arbitrary one), 60 dB stop band.
void BM_FrontEndLiquidTo8k(benchmark::State& state) {
  std::vector<float> in = KeyedToneInNoise(kInputRate);
  msresamp_rrrf resampler = msresamp_rrrf_create(8000.0f / kInputRate, 60);
  std::vector<float> out(2 * kBlock);
  unsigned made = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < in.size(); i += kBlock) {
      msresamp_rrrf_execute(resampler, in.data() + i, kBlock, out.data(), &made);
      benchmark::DoNotOptimize(made);
    }
  }
  state.counters["delay_ms"] = msresamp_rrrf_get_delay(resampler) / 8.0;
  msresamp_rrrf_destroy(resampler);
  Report(state, in.size());
}
BENCHMARK(BM_FrontEndLiquidTo8k);

// The channel (liquid-dsp's oscillator, our decimating low-pass stages) at 8 kHz, down to 500
// frames a second.
void BM_ChannelAt8k(benchmark::State& state) {
  const std::vector<float> in = KeyedToneInNoise(8000);
  Built<Channel> built = Channel::Make(8000);
  Channel& channel = built.piece();
  channel.retune(700);
  std::vector<std::complex<float>> frames(channel.frameCapacity(kBlock));
  for (auto _ : state) {
    for (std::size_t i = 0; i < in.size(); i += kBlock / 6) {
      benchmark::DoNotOptimize(channel.process({in.data() + i, kBlock / 6}, frames));
    }
  }
  state.counters["delay_ms"] = channel.delayWorking() / 8.0;
  Report(state, kInputRate);
}
BENCHMARK(BM_ChannelAt8k);

// The channel's last stage as the decoder drives it, one output per call: a 185-tap low-pass
// keeping every 8th sample, ours against liquid-dsp's decimator it replaced (the same bits).
constexpr int kStageFactor = 8;
constexpr unsigned kStageTaps = 185;

std::vector<std::complex<float>> StageInput() {
  const std::vector<float> x = KeyedToneInNoise(8000);
  return {x.begin(), x.end()};
}

std::vector<float> StageTaps() {
  std::vector<float> taps(kStageTaps);
  liquid_firdes_kaiser(kStageTaps, 0.5f / kStageFactor, 86.7f, 0, taps.data());
  return taps;
}

void BM_FinalStageOurs(benchmark::State& state) {
  const std::vector<std::complex<float>> in = StageInput();
  FirDecimator stage(kStageFactor, StageTaps());
  std::complex<float> out;
  for (auto _ : state) {
    for (std::size_t i = 0; i + kStageFactor <= in.size(); i += kStageFactor) {
      stage.process(in.data() + i, 1, &out);
      benchmark::DoNotOptimize(out);
    }
  }
  Report(state, in.size());
}
BENCHMARK(BM_FinalStageOurs);

void BM_FinalStageLiquid(benchmark::State& state) {
  std::vector<std::complex<float>> in = StageInput();
  std::vector<float> taps = StageTaps();
  firdecim_crcf stage = firdecim_crcf_create(kStageFactor, taps.data(), kStageTaps);
  std::complex<float> out;
  for (auto _ : state) {
    for (std::size_t i = 0; i + kStageFactor <= in.size(); i += kStageFactor) {
      firdecim_crcf_execute(stage, in.data() + i, &out);
      benchmark::DoNotOptimize(out);
    }
  }
  firdecim_crcf_destroy(stage);
  Report(state, in.size());
}
BENCHMARK(BM_FinalStageLiquid);

// The tone finder (FFTW, every candidate ranked) at 8 kHz.
void BM_ToneFinder(benchmark::State& state) {
  const auto rate = static_cast<int>(state.range(0));
  const std::vector<float> in = KeyedToneInNoise(rate);
  Built<ToneFinder> built = ToneFinder::Make(rate, 150, 3000);
  ToneFinder& finder = built.piece();
  for (auto _ : state) {
    std::span<const float> rest(in);
    while (!rest.empty()) {
      rest = rest.subspan(finder.process(rest));
      if (finder.newSpectrum()) benchmark::DoNotOptimize(finder.best(150, 3000));
    }
  }
  Report(state, kInputRate);
}
BENCHMARK(BM_ToneFinder)->Arg(8000);

}  // namespace
}  // namespace sv::robust

BENCHMARK_MAIN();
