#pragma once

// Measurements on generated clips, made the way a receiver would see them, so the tests
// check the sound rather than the generator's own bookkeeping.

#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

#include "cwgen/cw_generator.h"

namespace cwgen::test {

// Amplitude envelope of a tone of known pitch: the signal is mixed down to 0 Hz and smoothed
// by two moving averages of one period each (a triangular window of two periods, centred).
// With a whole number of samples per period the window has double zeros at twice the pitch,
// so the mixing product vanishes even where the level ramps up or down.
inline std::vector<double> ToneEnvelope(const std::vector<std::int16_t>& x, int rate,
                                        double pitchHz) {
  const auto period = static_cast<std::size_t>(std::lround(rate / pitchHz));
  auto movingAverage = [period](const std::vector<std::complex<double>>& in) {
    std::vector<std::complex<double>> out(in.size());
    std::complex<double> sum = 0;
    for (std::size_t n = 0; n < in.size(); ++n) {
      sum += in[n];
      if (n >= period) sum -= in[n - period];
      out[n] = sum / static_cast<double>(period);
    }
    return out;
  };
  std::vector<std::complex<double>> mixed(x.size());
  for (std::size_t n = 0; n < x.size(); ++n) {
    const double phase = 2 * std::numbers::pi * pitchHz * static_cast<double>(n) / rate;
    mixed[n] = static_cast<double>(x[n]) * std::polar(1.0, -phase);
  }
  const auto smoothed = movingAverage(movingAverage(mixed));
  // The two averages delay by period - 1 samples in all.
  std::vector<double> envelope(x.size(), 0.0);
  for (std::size_t n = period - 1; n < x.size(); ++n) {
    envelope[n - (period - 1)] = 2 * std::abs(smoothed[n]);
  }
  return envelope;
}

// Key-down intervals where the envelope is above half its highest value, with the edges
// interpolated between samples.
inline std::vector<KeyEvent> MeasureMarks(const std::vector<double>& envelope, int rate) {
  double peak = 0;
  for (const double e : envelope) peak = std::max(peak, e);
  const double half = peak / 2;
  std::vector<KeyEvent> marks;
  for (std::size_t n = 1; n < envelope.size(); ++n) {
    const double a = envelope[n - 1], b = envelope[n];
    if ((a < half) == (b < half)) continue;
    const double ms = (static_cast<double>(n - 1) + (half - a) / (b - a)) * 1000.0 / rate;
    if (b >= half) {
      marks.push_back({ms, ms});
    } else if (!marks.empty()) {
      marks.back().endMs = ms;
    }
  }
  return marks;
}

inline std::size_t SampleAt(double ms, int rate) {
  return static_cast<std::size_t>(std::lround(ms * rate / 1000.0));
}

// Mean power of x[first, last).
inline double MeanSquare(const std::vector<std::int16_t>& x, std::size_t first, std::size_t last) {
  double sum = 0;
  for (std::size_t n = first; n < last; ++n) sum += static_cast<double>(x[n]) * x[n];
  return sum / static_cast<double>(last - first);
}

// Mean power of x[first, last) that falls between lowHz and highHz, from DFTs of blocks of
// blockSize samples (the DFT bins of the band only, so the cost stays small).
inline double BandPower(const std::vector<std::int16_t>& x, std::size_t first, std::size_t last,
                        std::size_t blockSize, int rate, double lowHz, double highHz) {
  const double binHz = static_cast<double>(rate) / static_cast<double>(blockSize);
  double sum = 0;
  int blocks = 0;
  for (std::size_t start = first; start + blockSize <= last; start += blockSize, ++blocks) {
    for (auto k = static_cast<std::size_t>(std::ceil(lowHz / binHz)); k * binHz < highHz; ++k) {
      const auto step = std::polar(
          1.0, -2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(blockSize));
      std::complex<double> bin = 0, twiddle = 1;
      for (std::size_t n = 0; n < blockSize; ++n, twiddle *= step) {
        bin += static_cast<double>(x[start + n]) * twiddle;
      }
      // Parseval: a real signal's power sits half in bin k and half in bin N - k.
      sum += 2 * std::norm(bin) / (static_cast<double>(blockSize) * blockSize);
    }
  }
  return sum / blocks;
}

}  // namespace cwgen::test
