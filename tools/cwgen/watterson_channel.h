#pragma once

#include <complex>
#include <cstdint>
#include <vector>

namespace cwgen {

// The Watterson model of an HF ionospheric channel: the signal arrives over two paths of
// equal mean power, the second delayed, and each path's complex gain is an independent
// Rayleigh process whose Doppler spectrum is Gaussian. The frequency spread is the
// spectrum's two-sigma width, as in the CCIR 520 (ITU-R F.520) test channels.
struct WattersonSettings {
  double spreadHz = 0;  // 0 = no channel
  double delayMs = 0;
};

struct WattersonPreset {
  const char* name;
  WattersonSettings settings;
};

// CCIR 520's good, moderate, poor and flutter channels.
inline constexpr WattersonPreset kWattersonPresets[] = {
    {"good", {0.1, 0.5}},
    {"moderate", {0.5, 1.0}},
    {"poor", {1.0, 2.0}},
    {"flutter", {10.0, 0.5}},
};

// The complex gain of one Rayleigh path: complex white Gaussian noise at a low rate, shaped by
// a Gaussian filter into the Doppler spectrum, and interpolated linearly to the audio rate
// (the low rate holds eight samples per standard deviation of the filter, so the straight
// lines between them lose no power worth speaking of). Its mean power E|g|^2 is meanPower.
class RayleighPath {
 public:
  RayleighPath(double seconds, int sampleRate, double spreadHz, double meanPower,
               std::uint64_t seed);

  std::complex<float> At(std::size_t sample) const;

 private:
  double lowPerSample_;  // low-rate samples per audio sample
  std::vector<std::complex<float>> low_;
};

// Passes the analytic keyed tone (cos + j sin of the oscillator times the key envelope)
// through the channel in place. The two paths' mean powers add up to one, so the mean
// key-down power stays the unfaded tone's.
void ApplyWatterson(std::vector<std::complex<float>>& tone, int sampleRate,
                    const WattersonSettings& channel, std::uint64_t seed);

}  // namespace cwgen
