// The robust decoder's library pieces against the blocks written by hand that they replace, on
// a second of 48 kHz audio (a keyed tone in noise) in blocks of 480 samples: the front end
// (libsoxr to 8 kHz, and liquid-dsp's resampler it was chosen over) against the decimating
// filter to 12 kHz; the channel and the tone finder against the blocks they replace. Items are
// input samples, so items per second over 48000 is the factor of real time.
#include <benchmark/benchmark.h>

// liquid-dsp's C header takes std::complex for its complex types once <complex> is in.
#include <liquid/liquid.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "robust_cw/channel.h"
#include "robust_cw/fir_filters.h"
#include "robust_cw/front_end.h"
#include "robust_cw/tone_finder.h"
#include "robust_cw/tone_search.h"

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

// Today's front filter: by 4 to 12 kHz, 3150 Hz kept, the stop band at 12 kHz less that.
void BM_RealDecimatorTo12k(benchmark::State& state) {
  const std::vector<float> in = KeyedToneInNoise(kInputRate);
  const double pass = 3150, stop = 12000 - pass;
  RealDecimator decimator(4, DesignLowPass(TapsForTransition((stop - pass) / kInputRate),
                                           (pass + stop) / 2 / kInputRate));
  float y = 0;
  for (auto _ : state) {
    for (float x : in) {
      if (decimator.push(x, y)) benchmark::DoNotOptimize(y);
    }
  }
  Report(state, in.size());
}
BENCHMARK(BM_RealDecimatorTo12k);

// The channel on the working rate the decoder takes from 48 kHz: the new pieces at 8 kHz, the
// blocks written by hand at today's 12 kHz; both come down to 500 frames a second.
void BM_ChannelLiquidAt8k(benchmark::State& state) {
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
BENCHMARK(BM_ChannelLiquidAt8k);

// Today's channel: the coarse stage by 6 (+-150 Hz), the wide final stage by 4.
void BM_MixerAndDecimatorsAt12k(benchmark::State& state) {
  const double rate = 12000, coarseRate = 2000, coarseStop = coarseRate - 150;
  const std::vector<float> in = KeyedToneInNoise(12000);
  Mixer mixer(rate);
  mixer.setFrequency(700);
  ComplexDecimator coarse(6, DesignLowPass(TapsForTransition((coarseStop - 150) / rate),
                                           (coarseStop + 150) / 2 / rate));
  ComplexDecimator wide(4, DesignLowPass(TapsForTransition(60 / coarseRate), 90 / coarseRate));
  std::complex<float> c, frame;
  for (auto _ : state) {
    for (float x : in) {
      if (coarse.push(mixer.mix(x), c) && wide.push(c, frame)) benchmark::DoNotOptimize(frame);
    }
  }
  state.counters["delay_ms"] = (coarse.delay() + wide.delay() * 6) / 12.0;
  Report(state, kInputRate);
}
BENCHMARK(BM_MixerAndDecimatorsAt12k);

// The tone finder (FFTW, every candidate ranked) against the tone search (its own FFT, the best
// only), each on the working rate the decoder takes from 48 kHz, and both at 8 kHz.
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

void BM_ToneSearch(benchmark::State& state) {
  const auto rate = static_cast<int>(state.range(0));
  const std::vector<float> in = KeyedToneInNoise(rate);
  ToneSearch search(rate, 150, 3000);
  for (auto _ : state) {
    for (float x : in) {
      if (search.push(x)) benchmark::DoNotOptimize(search.best(150, 3000));
    }
  }
  Report(state, kInputRate);
}
BENCHMARK(BM_ToneSearch)->Arg(12000)->Arg(8000);

}  // namespace
}  // namespace sv::robust

BENCHMARK_MAIN();
