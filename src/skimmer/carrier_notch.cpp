#include "skimmer/carrier_notch.h"

#include <cmath>
#include <numbers>

namespace sv::skimmer {
namespace {

// The phasor's learning rate, in hertz: the notch's width about. A keyed station's sidebands
// lie several hertz and more from its own pitch, and its marks come and go faster than this.
constexpr double kLearnHz = 0.4;
// The frequency is followed over this many seconds at a time, each time by this share of the
// turn seen: slow enough that the keyed station beside it hardly moves it.
constexpr double kFollowSeconds = 0.25;
constexpr double kFollowShare = 0.1;

}  // namespace

CarrierNotch::CarrierNotch(double sampleRate) : rate_(sampleRate) {}

void CarrierNotch::start(double hz, std::complex<double> phasor) {
  active_ = true;
  omega_ = 2 * std::numbers::pi * hz / rate_;
  step_ = std::polar(1.0, omega_);
  turn_ = {1, 0};
  phasor_ = lastPhasor_ = phasor;
  sinceTurn_ = sinceExact_ = 0;
}

double CarrierNotch::hz() const {
  return omega_ * rate_ / (2 * std::numbers::pi);
}

void CarrierNotch::process(std::span<float> audio) {
  if (!active_) return;
  const double mu = 2 * std::numbers::pi * kLearnHz / rate_;
  const int followEvery = static_cast<int>(kFollowSeconds * rate_);
  for (float& x : audio) {
    const double left = x - 2 * (phasor_.real() * turn_.real() - phasor_.imag() * turn_.imag());
    x = static_cast<float>(left);
    phasor_ += mu * left * std::conj(turn_);
    turn_ *= step_;
    if (++sinceExact_ == 4096) {  // the phasor's length drifts with rounding
      turn_ /= std::abs(turn_);
      sinceExact_ = 0;
    }
    if (++sinceTurn_ == followEvery) {
      sinceTurn_ = 0;
      // A carrier off the notch's frequency turns the phasor at the difference.
      if (std::abs(lastPhasor_) > 0 && std::abs(phasor_) > 0) {
        const double turned = std::arg(phasor_ * std::conj(lastPhasor_));
        omega_ += kFollowShare * turned / followEvery;
        step_ = std::polar(1.0, omega_);
      }
      lastPhasor_ = phasor_;
    }
  }
}

}  // namespace sv::skimmer
