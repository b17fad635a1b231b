#include "skimmer/steady_carrier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace sv::skimmer {
namespace {

// The audio is brought down around the station to about this rate first: the spectrum then
// costs little, and the look stays within the few tens of hertz around the station.
constexpr double kLookRate = 200;
constexpr std::size_t kMostLooked = 400;  // samples at that rate: the last two seconds
// At least this much audio: a finer spectrum than a keyed tone's sidebands.
constexpr double kLeastSeconds = 1;
// The spectrum's steps, a fraction of its resolution so that a line falls on one.
constexpr double kStepHz = 0.5;
constexpr std::size_t kMostSteps = 1024;
// A line this far over the median of the spectrum around the station: a carrier well above
// the noise (a line that faint the decoder's filter passes harmlessly).
constexpr double kLineOverMedian = 100;
// The line's level in each part of the audio against its highest: a keyed tone's changes with
// what it sends (over seconds a repeated text, or a run of dots, makes lines of its keying
// too), a carrier's only with the noise. A part is a few marks long.
constexpr double kPartSeconds = 0.25;
// The line in the audio itself against the looks' at least: less, and it was an alias.
constexpr double kLeastTrue = 0.5;
constexpr std::size_t kMostParts = 20;
constexpr double kLeastSteadiness = 0.7;

constexpr double kTwoPi = 2 * std::numbers::pi;

// A unit phasor turned on by a step, written out: std::complex multiplication checks for
// infinities on every call.
struct Turning {
  double re, im, stepRe, stepIm;
  Turning(double start, double step)
      : re(std::cos(start)), im(std::sin(start)), stepRe(std::cos(step)), stepIm(std::sin(step)) {}
  void turn() {
    const double r = re * stepRe - im * stepIm;
    im = re * stepIm + im * stepRe;
    re = r;
  }
};

// The looked-at samples' sum against a line `hz` from the station over samples first..last,
// each weighed by weights[m] (or 1 where there are none); at the looked-at sample m the audio's
// time is m x step + mid.
std::complex<double> LineSum(std::span<const std::complex<float>> looked, std::size_t first,
                             std::size_t last, double hz, double rate, double step, double mid,
                             const double* weights) {
  Turning at(-kTwoPi * hz * (static_cast<double>(first) * step + mid) / rate,
             -kTwoPi * hz * step / rate);
  double re = 0, im = 0;
  for (std::size_t m = first; m < last; ++m) {
    const double w = weights ? weights[m] : 1.0;
    const double x = looked[m].real(), y = looked[m].imag();
    re += w * (x * at.re - y * at.im);
    im += w * (x * at.im + y * at.re);
    at.turn();
  }
  return {re, im};
}

// The line at `hz` in audio[first..last), weighed by a Hann window over `windowOf` samples or
// not at all, over the weights.
std::complex<double> Line(std::span<const float> audio, std::size_t first, std::size_t last,
                          double hz, double rate, std::size_t windowOf) {
  Turning at(-kTwoPi * hz * static_cast<double>(first) / rate, -kTwoPi * hz / rate);
  const double windowStep = windowOf > 0 ? kTwoPi / static_cast<double>(windowOf) : 0;
  Turning window((static_cast<double>(first) + 0.5) * windowStep, windowStep);
  double re = 0, im = 0, weights = 0;
  for (std::size_t n = first; n < last; ++n) {
    const double w = windowOf > 0 ? 0.5 - 0.5 * window.re : 1.0;
    const double x = w * static_cast<double>(audio[n]);
    re += x * at.re;
    im += x * at.im;
    weights += w;
    at.turn();
    window.turn();
  }
  return weights > 0 ? std::complex<double>(re, im) / weights : 0;
}

}  // namespace

std::complex<double> LinePhasor(std::span<const float> audio, double rate, double hz) {
  return Line(audio, 0, audio.size(), hz, rate, audio.size());
}

std::optional<double> FindSteadyCarrier(std::span<const float> past, double rate, double stationHz,
                                        double nearestHz, double farthestHz) {
  const int factor = std::max(1, static_cast<int>(std::lround(rate / kLookRate)));
  const std::span<const float> audio =
      past.last(std::min(past.size(), kMostLooked * static_cast<std::size_t>(factor)));
  const std::size_t count = std::min(kMostLooked, audio.size() / static_cast<std::size_t>(factor));
  if (static_cast<double>(count * factor) < kLeastSeconds * rate) return std::nullopt;
  // Down by the station's pitch, each look the mean of `factor` samples.
  std::array<std::complex<float>, kMostLooked> looked;
  Turning down(0, -kTwoPi * stationHz / rate);
  for (std::size_t m = 0; m < count; ++m) {
    double re = 0, im = 0;
    for (int k = 0; k < factor; ++k) {
      const double x = audio[m * factor + static_cast<std::size_t>(k)];
      re += x * down.re;
      im += x * down.im;
      down.turn();
    }
    looked[m] = {static_cast<float>(re / factor), static_cast<float>(im / factor)};
  }
  const std::span<const std::complex<float>> span(looked.data(), count);
  const double step = factor, mid = (factor - 1) / 2.0;
  std::array<double, kMostLooked> hann;
  double weights = 0;
  for (std::size_t m = 0; m < count; ++m) {
    hann[m] =
        0.5 - 0.5 * std::cos(kTwoPi * (static_cast<double>(m) + 0.5) / static_cast<double>(count));
    weights += hann[m];
  }
  std::array<double, kMostSteps> power, sorted;
  std::array<double, kMostSteps> offset;
  std::size_t steps = 0;
  for (double d = -farthestHz; d <= farthestHz && steps < kMostSteps; d += kStepHz) {
    offset[steps] = d;
    power[steps++] = std::abs(d) < nearestHz
                         ? 0
                         : std::norm(LineSum(span, 0, count, d, rate, step, mid, hann.data()));
  }
  std::size_t counted = 0;
  for (std::size_t i = 0; i < steps; ++i)
    if (std::abs(offset[i]) >= nearestHz) sorted[counted++] = power[i];
  if (counted < 3) return std::nullopt;
  const auto median = sorted.begin() + static_cast<std::ptrdiff_t>(counted / 2);
  std::nth_element(sorted.begin(), median, sorted.begin() + static_cast<std::ptrdiff_t>(counted));
  const std::size_t peak = static_cast<std::size_t>(
      std::max_element(power.begin(), power.begin() + static_cast<std::ptrdiff_t>(steps)) -
      power.begin());
  if (!(power[peak] > kLineOverMedian * *median) || peak == 0 || peak + 1 == steps)
    return std::nullopt;
  // Between the steps: the peak of a parabola through the log powers.
  const double a = std::log(power[peak - 1] + 1e-300), b = std::log(power[peak]),
               c = std::log(power[peak + 1] + 1e-300);
  const double shift = std::clamp(0.5 * (a - c) / (a - 2 * b + c), -0.5, 0.5);
  const double d = offset[peak] + shift * kStepHz;
  // The line again from the audio itself, which the looks' means let other tones alias into
  // (a strong carrier a look's rate away shows as a line that is not there).
  const std::size_t used = count * static_cast<std::size_t>(factor);
  // Closer still: a line off by a little turns between the audio's two halves.
  double hz = stationHz + d;
  const std::complex<double> early = Line(audio, 0, used / 2, hz, rate, 0);
  const std::complex<double> late = Line(audio, used / 2, used, hz, rate, 0);
  hz += std::arg(late * std::conj(early)) / (kTwoPi * static_cast<double>(used / 2) / rate);
  const double line = std::abs(Line(audio, 0, used, hz, rate, used));
  const double x = std::numbers::pi * d / rate;
  const double through = std::abs(x) < 1e-12 ? 1 : std::sin(x * factor) / (factor * std::sin(x));
  const double seen =
      std::abs(LineSum(span, 0, count, d, rate, step, mid, hann.data())) / (weights * through);
  if (!(line >= kLeastTrue * seen)) return std::nullopt;
  std::array<double, kMostParts> parts;
  const std::size_t partCount = std::min(
      kMostParts, std::max<std::size_t>(2, static_cast<std::size_t>(static_cast<double>(used) /
                                                                    rate / kPartSeconds)));
  for (std::size_t p = 0; p < partCount; ++p)
    parts[p] = std::abs(Line(audio, used * p / partCount, used * (p + 1) / partCount, hz, rate, 0));
  const auto [least, most] =
      std::minmax_element(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(partCount));
  if (!(*least >= kLeastSteadiness * *most)) return std::nullopt;
  return hz;
}

}  // namespace sv::skimmer
