// A steady carrier taken out of a channel's audio: the carrier's phasor, learnt slowly from what
// is left once it is taken out (a one-tap adaptive notch, a fraction of a hertz wide), and its
// frequency followed from how that phasor turns. A carrier beside a station inside the channel
// beats with the station's marks, and the beat, as strong as the marks, reads as keying; taken
// out, the station's marks and spaces are what is left. What is not steady (the station, a
// keyed neighbour, the noise) passes nearly whole: the notch is narrower than any keying.
#pragma once

#include <complex>
#include <span>

namespace sv::skimmer {

class CarrierNotch {
 public:
  explicit CarrierNotch(double sampleRate);

  // Takes out a carrier near `hz` from the next sample on, where half its complex amplitude is
  // `phasor` (its phase at that sample), as far as known.
  void start(double hz, std::complex<double> phasor = {});
  void stop() { active_ = false; }
  bool active() const { return active_; }
  // The carrier's frequency as followed.
  double hz() const;
  // The carrier's amplitude as learnt.
  double amplitude() const { return 2 * std::abs(phasor_); }

  // In place; allocates nothing.
  void process(std::span<float> audio);

 private:
  double rate_;
  bool active_ = false;
  double omega_ = 0;  // radians per sample
  std::complex<double> turn_{1, 0}, step_{1, 0};
  std::complex<double> phasor_{0, 0};  // half the carrier's complex amplitude
  std::complex<double> lastPhasor_{0, 0};
  int sinceTurn_ = 0;
  int sinceExact_ = 0;
};

}  // namespace sv::skimmer
