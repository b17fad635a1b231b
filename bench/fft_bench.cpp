// Time of ComputeFFT against FFTW (double precision, complex, FFTW_MEASURE plan) for every block
// length the analyser offers.
//
// ComputeFFT works in place, so each of its iterations first reloads the block, as GetAudio does
// with every captured block; BM_ReloadBlock times that reload alone so that it can be taken off.
// FFTW runs out of place on a plan made before the timed loop, leaving its input as it was.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "audio/fft.h"

namespace {

constexpr int kMinLength = 64;
constexpr int kMaxLength = 16384;

struct Block {
  std::vector<double> re, im;
};

Block RandomBlock(int n) {
  std::mt19937_64 rng(static_cast<uint64_t>(n));
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  Block block{std::vector<double>(n), std::vector<double>(n, 0.0)};
  for (double& x : block.re) x = uniform(rng);
  return block;
}

void SetCounters(benchmark::State& state, int n) {
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["n"] = n;
}

void BM_ComputeFFT(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Block input = RandomBlock(n);
  Block work = input;
  sv::ComputeFFT(static_cast<int16_t>(n), work.re.data(), work.im.data());  // builds the tables
  for (auto _ : state) {
    std::copy(input.re.begin(), input.re.end(), work.re.begin());
    std::copy(input.im.begin(), input.im.end(), work.im.begin());
    sv::ComputeFFT(static_cast<int16_t>(n), work.re.data(), work.im.data());
    benchmark::DoNotOptimize(work.re.data());
    benchmark::DoNotOptimize(work.im.data());
    benchmark::ClobberMemory();
  }
  SetCounters(state, n);
}

void BM_ReloadBlock(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Block input = RandomBlock(n);
  Block work = input;
  for (auto _ : state) {
    std::copy(input.re.begin(), input.re.end(), work.re.begin());
    std::copy(input.im.begin(), input.im.end(), work.im.begin());
    benchmark::DoNotOptimize(work.re.data());
    benchmark::DoNotOptimize(work.im.data());
    benchmark::ClobberMemory();
  }
  SetCounters(state, n);
}

void BM_FFTW(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto* in = fftw_alloc_complex(static_cast<size_t>(n));
  auto* out = fftw_alloc_complex(static_cast<size_t>(n));
  // FFTW_MEASURE overwrites the arrays while it tries its algorithms: plan first, fill after.
  fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE);
  const Block input = RandomBlock(n);
  for (int i = 0; i < n; ++i) {
    in[i][0] = input.re[i];
    in[i][1] = input.im[i];
  }
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  SetCounters(state, n);
  fftw_destroy_plan(plan);
  fftw_free(out);
  fftw_free(in);
}

}  // namespace

BENCHMARK(BM_ComputeFFT)->RangeMultiplier(2)->Range(kMinLength, kMaxLength);
BENCHMARK(BM_ReloadBlock)->RangeMultiplier(2)->Range(kMinLength, kMaxLength);
BENCHMARK(BM_FFTW)->RangeMultiplier(2)->Range(kMinLength, kMaxLength);

BENCHMARK_MAIN();
