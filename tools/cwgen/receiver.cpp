/*
 * Shapes audio one sample at a time the way a receiver would: a chain of second-order sections
 * cuts the band, then a gain control divides by a level it tracks. PassBand supplies the corners
 * the chain is built from. Both stages carry state from sample to sample, so each signal needs its
 * own objects and its samples in order.
 */
#include "cwgen/receiver.h"

#include <cmath>
#include <numbers>

namespace cwgen {
namespace {

// Q of the four sections of an eighth-order Butterworth response: 1 / (2 cos((2k - 1) pi / 16)).
constexpr double kButterworthQ[] = {0.50979558, 0.60134489, 0.89997622, 2.56291545};
constexpr double kCwWidthHz = 500;
constexpr double kSsbLowHz = 300;
constexpr double kSsbHighHz = 2700;
constexpr double kMaxAgcGainDb = 60;

// Share of the remaining distance covered in one sample for a time constant in ms: 2 ms at 48000
// Hz gives 1 - exp(-1/96), about 0.0104. Zero gives 1, an immediate jump, and skips the division
// by zero.
double SmoothingStep(double ms, int sampleRate) {
  return ms <= 0 ? 1 : 1 - std::exp(-1000.0 / (ms * sampleRate));
}

}  // namespace

std::array<double, 2> PassBand(ReceiverFilter filter, double pitchHz) {
  if (filter == ReceiverFilter::kSsb) return {kSsbLowHz, kSsbHighHz};
  if (filter == ReceiverFilter::kCw) return {pitchHz - kCwWidthHz / 2, pitchHz + kCwWidthHz / 2};
  return {0, 0};
}

// The audio-EQ-cookbook sections (R. Bristow-Johnson), bilinear with the corner prewarped.
Biquad Biquad::LowPass(double cornerHz, double q, int sampleRate) {
  const double w = 2 * std::numbers::pi * cornerHz / sampleRate;
  const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
  Biquad s;
  s.b0_ = s.b2_ = (1 - c) / 2 / a0;
  s.b1_ = (1 - c) / a0;
  s.a1_ = -2 * c / a0;
  s.a2_ = (1 - alpha) / a0;
  return s;
}

Biquad Biquad::HighPass(double cornerHz, double q, int sampleRate) {
  const double w = 2 * std::numbers::pi * cornerHz / sampleRate;
  const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
  Biquad s;
  s.b0_ = s.b2_ = (1 + c) / 2 / a0;
  s.b1_ = -(1 + c) / a0;
  s.a1_ = -2 * c / a0;
  s.a2_ = (1 - alpha) / a0;
  return s;
}

double Biquad::Process(double x) {
  const double y = b0_ * x + s1_;
  // s1_ takes the old s2_, so it must be updated first.
  s1_ = b1_ * x - a1_ * y + s2_;
  s2_ = b2_ * x - a2_ * y;
  return y;
}

IfFilter::IfFilter(ReceiverFilter filter, double pitchHz, int sampleRate)
    : on_(filter != ReceiverFilter::kNone) {
  if (!on_) return;
  const auto [low, high] = PassBand(filter, pitchHz);
  // At its corner each section's gain equals its Q, and the four Q values multiply to about 0.707,
  // so each edge is 3 dB down there.
  for (std::size_t k = 0; k < 4; ++k) {
    sections_[k] = Biquad::HighPass(low, kButterworthQ[k], sampleRate);
    sections_[k + 4] = Biquad::LowPass(high, kButterworthQ[k], sampleRate);
  }
}

double IfFilter::Process(double x) {
  if (!on_) return x;
  for (Biquad& section : sections_) x = section.Process(x);
  return x;
}

Agc::Agc(const AgcSettings& settings, int sampleRate, double targetPeak)
    : on_(settings.on),
      attack_(SmoothingStep(settings.attackMs, sampleRate)),
      decay_(SmoothingStep(settings.decayMs, sampleRate)),
      hangSamples_(static_cast<int>(settings.hangMs * sampleRate / 1000)),
      target_(targetPeak),
      floor_(targetPeak * std::pow(10.0, -kMaxAgcGainDb / 20)),
      level_(targetPeak) {}

double Agc::Process(double x) {
  if (!on_) return x;
  const double peak = std::abs(x);
  if (peak > level_) {
    level_ += attack_ * (peak - level_);
    hangLeft_ = hangSamples_;
  } else if (hangLeft_ > 0) {
    --hangLeft_;
  } else {
    // The floor is a thousandth of the target, which caps the gain at 1000 and keeps the divisor
    // above zero in silence.
    level_ = std::max(floor_, level_ - decay_ * level_);
  }
  return x * target_ / level_;
}

}  // namespace cwgen
