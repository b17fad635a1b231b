#include "robust_cw/level_tracker.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>

namespace sv::robust {
namespace {

constexpr double kDbPerBin = 0.5;
constexpr double kLowestDb = -200;
constexpr int kBins = 520;  // up to +60 dB

// The power each bin stands for, its middle.
const std::array<double, kBins>& BinPowers() {
  static const std::array<double, kBins> powers = [] {
    std::array<double, kBins> p{};
    for (int i = 0; i < kBins; ++i) p[i] = std::pow(10.0, (kLowestDb + (i + 0.5) * kDbPerBin) / 10);
    return p;
  }();
  return powers;
}

// ln I0(x), the Bessel function that weighs a tone of unknown phase.
double LogBesselI0(double x) {
  if (x < 2) {
    const double q = x * x / 4;
    return std::log1p(q + q * q / 4 + q * q * q / 36);
  }
  return x - 0.5 * std::log(2 * std::numbers::pi * x) + std::log1p(1 / (8 * x) + 9 / (128 * x * x));
}

// The low percentile that stands for the noise, and what it is of the mean of exponentially
// distributed noise power: P(power < q * mean) = 1 - exp(-q).
constexpr double kNoisePercentile = 0.2;
const double kNoiseScale = -std::log(1 - kNoisePercentile);
// The standard normal's quantile at that percentile.
constexpr double kNoiseQuantileZ = -0.8416;

// A clean recording has next to no noise: it is taken 40 dB under the mark, which is plenty
// and keeps the likelihoods within what doubles resolve.
constexpr double kCleanNoise = 1e-4;
// Digital silence this short after a sound is a clean signal's gap, not the input muted: about
// a word gap at 20 WPM.
constexpr double kCleanGapSeconds = 0.3;

// Share of the quiet histogram's memory that must have been heard before it gives the noise.
constexpr double kLeastQuietWeight = 0.15;

// Key-down frames are this much rarer than key-up frames in ordinary sending.
const double kKeyDownPrior = std::log(0.45 / 0.55);

// Below this mark-to-noise ratio in the matched bandwidth nothing is copied at all, so that
// noise alone never keys the decoder.
constexpr double kLeastSnr = 2.0;
// Noise alone also gives a "mark": its power at the percentile taken for marks, less its mean.
// A mark must stand this many times above that before anything is copied.
constexpr double kAboveNoiseAlone = 2.0;

// The mark level follows a fade from a shorter memory once its level over the last second
// moves this much in a second (root mean square, in dB), fully from kFadingSwingDb on. A steady
// signal's moves about 1 dB; the shorter memory's noise would cost it more than the lag saves.
// A Rayleigh path's gain drops 10 dB within half a second, though its calm spells keep the
// swing near 2 dB: the last fifth of a second takes over early, or the level stays 6 dB and
// more above the marks in the drops, where they are read as key up.
constexpr double kQuickMemorySeconds = 0.2;
constexpr double kSteadySwingDb = 2.0;
constexpr double kFadingSwingDb = 2.5;
// The swing is the median of the squared changes over the last few seconds, scaled to their
// mean square as normal changes have it: a fade keeps it up, one step of the level (the volume
// turned, another station, the end of a silence) moves it for a second only and so not at all.
constexpr double kSwingMemorySeconds = 4;
constexpr double kMedianOfSquare = 0.455;  // of a normal variable's square, over its mean
// The swing is measured only while at least this share of the last second was key down: in a
// longer pause, as between Farnsworth characters, the key-down frames' share of the memory is
// mostly noise and the mark level sags without any fade.
constexpr double kLeastDutyForSwing = 0.2;
constexpr int kUpdateEvery = 8;  // frames between updates of the levels

// A Rayleigh path's gain can drop by 10 dB and more between two characters, faster than any
// tracked level follows: a mark held to a level four times its own is read as key up, though
// it stands well clear of the noise. So while the level swings more than a steady signal's
// (kLeastSwingForFaded, in dB a second), a mark is weighed at kFadedGain of the tracked level
// too, with kFadedShare of the odds: the first marks after a drop, which the marks before it do
// not tell. Only where that level stands kLeastFadedSnr over the noise, so that the noise's own
// peaks gain little from it; and not at the edge of a mark at the tracked level, whose sums
// overlap it only in part and would look like a faded mark.
constexpr double kFadedGain = 0.2;
constexpr double kFadedShare = 0.2;
constexpr double kLeastFadedSnr = 4;
constexpr double kLeastSwingForFaded = 1.5;
// A clean recording's noise is set by the mark (kCleanNoise): nothing fades there.
constexpr double kMostSnrForFaded = 1000;

// The noise learnt in the gaps goes stale when its level steps up: the receiver's audio comes
// back after a quiet spell or digital silence. Every frame then stands far above that noise and
// looks like a mark, the gaps long enough to learn from are no longer heard, and the noise
// swings are read as characters with thousands of nats each. So the quietest frames of the
// last moments are watched too: noise alone puts kFloorPercentile of its frames below that
// share of its mean. The noise is learnt afresh, as at the start, once
// - no frame known to hold noise alone has come for kStaleAfterSums matched sums (the gaps
//   between characters give such frames, a long character takes about twenty sums),
// - the carrier's phase does not hold, as it does from mark to mark of a keyed tone,
// - and even those quietest frames, taken for noise, stand kStaleFactor above the gaps' noise
//   and above kFloorOfMark of the mark level. A keyed signal's quietest frames are its gaps or
//   the edges of its marks; its noisy marks could lift them by a few dB, not by 13 dB.
// The quietest frames are taken over kFloorMemorySums matched sums, but over no less than
// kLeastFloorMemorySeconds: before the speed is learnt the sum is matched to a fast dot, and a
// slow sender's dashes would fill a memory that short.
constexpr double kFloorMemorySums = 16;
constexpr double kLeastFloorMemorySeconds = 0.8;
constexpr double kFloorPercentile = 0.1;
const double kFloorScale = -std::log(1 - kFloorPercentile);
constexpr double kStaleFactor = 20;
constexpr double kFloorOfMark = 0.3;
constexpr double kStaleAfterSums = 25;
// Where quiet frames still come, their own recent level shows the step: the median of the last
// kRecentQuietSums matched sums' worth of them (crashes blanked), once that many were heard,
// standing kQuietStaleFactor above the noise learnt. A keyed signal's quiet frames are its
// gaps' noise, whose median over a few sums strays by a few dB, and the marks of a deep fade
// that the likelihoods take for gaps, some 15 dB over the noise at most; noise that comes
// after digital silence or a quiet spell stands 30 dB and more above what was learnt there.
constexpr double kRecentQuietSums = 2;
constexpr double kQuietStaleFactor = 100;

}  // namespace

DecayingHistogram::DecayingHistogram(double framesPerSecond, double memorySeconds)
    : bins_(kBins, 0.0),
      growth_(std::exp(1 / (framesPerSecond * memorySeconds))) {
  static_assert(kBins <= 64 * std::tuple_size_v<decltype(filled_)>);
  BinPowers();  // built here, not on the first percentile in the audio path
}

int DecayingHistogram::binOf(double power) {
  if (!(power > 0)) return 0;
  const int bin = static_cast<int>((10 * std::log10(power) - kLowestDb) / kDbPerBin);
  return std::clamp(bin, 0, kBins - 1);
}

void DecayingHistogram::setMemory(double frames) { growth_ = std::exp(1 / frames); }

void DecayingHistogram::scale(double factor) {
  const int shift = static_cast<int>(std::lround(10 * std::log10(factor) / kDbPerBin));
  if (shift == 0) return;
  // In place, for it runs inside the decoder's processing: the bins pushed past an end pile up
  // in the end bin, added from the lowest on.
  if (shift > 0) {
    const int edge = std::max(0, kBins - 1 - shift);
    double top = 0;
    for (int i = edge; i < kBins; ++i)
      if (bins_[i] != 0) top += bins_[i];
    for (int i = edge - 1; i >= 0; --i) bins_[i + shift] = bins_[i];
    std::fill(bins_.begin(), bins_.begin() + std::min(shift, kBins - 1), 0.0);
    bins_[kBins - 1] = top;
  } else {
    const int down = -shift;
    const int edge = std::min(kBins - 1, down);
    double bottom = 0;
    for (int i = 0; i <= edge; ++i)
      if (bins_[i] != 0) bottom += bins_[i];
    for (int i = edge + 1; i < kBins; ++i) bins_[i - down] = bins_[i];
    std::fill(bins_.begin() + std::max(1, kBins - down), bins_.end(), 0.0);
    bins_[0] = bottom;
  }
  filled_.fill(0);
  for (int i = 0; i < kBins; ++i)
    if (bins_[i] != 0) filled_[i / 64] |= std::uint64_t{1} << (i % 64);
}

void DecayingHistogram::reset() {
  std::fill(bins_.begin(), bins_.end(), 0.0);
  increment_ = 1;
  total_ = 0;
  filled_.fill(0);
}

void DecayingHistogram::addToBin(int bin) {
  bins_[bin] += increment_;
  filled_[bin / 64] |= std::uint64_t{1} << (bin % 64);
  total_ += increment_;
  increment_ *= growth_;
  if (increment_ > 1e200) {  // rescale long before the weights overflow
    for (double& b : bins_) b *= 1e-200;
    total_ *= 1e-200;
    increment_ *= 1e-200;
  }
}

double DecayingHistogram::percentile(double q) const {
  if (total_ <= 0) return 0;
  const double target = q * total_;
  // The bins never added to hold 0: over them the running sum stays what it is.
  if (target <= 0) return BinPowers()[0];
  double sum = 0;
  for (std::size_t word = 0; word < filled_.size(); ++word) {
    for (std::uint64_t bits = filled_[word]; bits != 0; bits &= bits - 1) {
      const int i = static_cast<int>(64 * word) + std::countr_zero(bits);
      sum += bins_[i];
      if (sum >= target) return BinPowers()[i];
    }
  }
  return std::pow(10.0, (kLowestDb + kBins * kDbPerBin) / 10);
}

LevelTracker::LevelTracker(double framesPerSecond)
    : warmUpFrames_(static_cast<int>(0.4 * framesPerSecond)),
      slow_(framesPerSecond, 3.0),
      fast_(framesPerSecond, 0.8),
      quick_(framesPerSecond, kQuickMemorySeconds),
      quiet_(framesPerSecond, 3.0),
      floor_(framesPerSecond, kLeastFloorMemorySeconds),
      changes_(framesPerSecond / kUpdateEvery, kSwingMemorySeconds),
      recentQuiet_(framesPerSecond, kLeastFloorMemorySeconds),
      steadyDb_(
          static_cast<std::size_t>(std::max(1.0, std::round(framesPerSecond / kUpdateEvery)))),
      medianScale_(std::numbers::ln2),
      lowScale_(kNoiseScale),
      dutyStep_(1 / framesPerSecond),
      quietStep_(1 / (3.0 * framesPerSecond)),
      leastFloorMemory_(kLeastFloorMemorySeconds * framesPerSecond),
      cleanGapFrames_(static_cast<int>(kCleanGapSeconds * framesPerSecond)) {
  setSumLength(1);
}

void LevelTracker::setSumLength(int frames) {
  staleAfter_ = static_cast<int>(kStaleAfterSums * frames);
  recentQuietLeast_ = static_cast<int>(kRecentQuietSums * frames);
  recentQuiet_.setMemory(kRecentQuietSums * frames);
  floor_.setMemory(std::max(kFloorMemorySums * frames, leastFloorMemory_));
}

void LevelTracker::reset() {
  slow_.reset();
  fast_.reset();
  quick_.reset();
  quiet_.reset();
  floor_.reset();
  recentQuiet_.reset();
  recentQuietCount_ = 0;
  sinceQuiet_ = 0;
  sinceSound_ = 0;
  toneHolds_ = false;
  std::fill(steadyDb_.begin(), steadyDb_.end(), 0.0);
  steadyDbPos_ = 0;
  swingUpdates_ = 0;
  swing_ = 0;
  changes_.reset();
  quietWeight_ = 0;
  noise_ = 0;
  mark_ = 0;
  duty_ = 0;
  leastSnr_ = kLeastSnr;
  frames_ = 0;
}

double LevelTracker::cleanGap(double power) const {
  if (power > 0) return power;
  // In the middle of such a gap (the frame just pushed was silent too), not a quiet frame from
  // before the matched sums were filled.
  const bool inGap = sinceSound_ > 0 && sinceSound_ <= cleanGapFrames_;
  return mark_ > 0 && inGap ? kCleanNoise * mark_ : 0;
}

void LevelTracker::pushQuiet(double power, double blankedPower) {
  power = cleanGap(power);
  blankedPower = cleanGap(blankedPower);
  if (!(power > 0)) return;  // digital silence, as above
  quiet_.add(power);
  quietWeight_ += quietStep_ * (1 - quietWeight_);
  // Only the frames the likelihoods took for gaps: before the levels are known every frame is
  // taken for one, the marks too.
  if (deciding()) {
    recentQuiet_.add(blankedPower);
    ++recentQuietCount_;
  }
  sinceQuiet_ = 0;
}

bool LevelTracker::gapsStandAbove(double gapNoise) const {
  if (toneHolds_ || recentQuietCount_ < recentQuietLeast_) return false;
  // Against the noise as the likelihoods take it: a clean recording's is set by the mark.
  const double heard = std::max(gapNoise, kCleanNoise * mark_);
  return recentQuiet_.percentile(0.5) / medianScale_ > kQuietStaleFactor * heard;
}

bool LevelTracker::noiseIsStale(double gapNoise) const {
  if (sinceQuiet_ < staleAfter_) return false;
  const double floor = floor_.percentile(kFloorPercentile) / kFloorScale;
  return floor > kStaleFactor * gapNoise && floor > kFloorOfMark * (mark_ + gapNoise);
}

void LevelTracker::scale(double factor) {
  if (!(factor > 0)) return;
  for (DecayingHistogram* h : {&slow_, &fast_, &quick_, &quiet_, &floor_, &recentQuiet_}) {
    h->scale(factor);
  }
  noise_ *= factor;
  mark_ *= factor;
}

bool LevelTracker::weighsFadedLevel() const {
  return swingMeasured() && swingDb() >= kLeastSwingForFaded && snr() <= kMostSnrForFaded &&
         kFadedGain * mark_ >= kLeastFadedSnr * noise_;
}

bool LevelTracker::noisy() const {
  return ready() && noise_ > 2 * kCleanNoise * mark_;
}

// Forgets the noise and warms up again; the mark level follows within a second anyway.
void LevelTracker::relearnNoise() {
  slow_.reset();
  quiet_.reset();
  quietWeight_ = 0;
  recentQuiet_.reset();
  recentQuietCount_ = 0;
  noise_ = 0;
  // The new noise stands far above the old: a fifth of the first warm-up tells it well enough,
  // and a mark that follows soon after the step is not lost.
  frames_ = warmUpFrames_ - warmUpFrames_ / 5;
  frames_ -= frames_ % kUpdateEvery;
  sinceQuiet_ = 0;
}

void LevelTracker::push(double power, bool keyDown, bool toneHolds) {
  // Digital silence (the input muted, a recording's silent start, or before it plays) holds no
  // noise to learn: it would set the noise far under the noise that follows, whose every
  // frame would then read as a mark. The levels stand still through it. The gaps of a clean
  // signal are digital silence too, but short ones: they are what they are, noise far under the
  // mark. Left out, they left the low percentiles to the marks' edges, which then stood for the
  // noise, and a clean signal's first words were read as noise.
  sinceSound_ = power > 0 ? 0 : sinceSound_ + 1;
  power = cleanGap(power);
  if (!(power > 0)) return;
  // Percentiles shrug off a static crash, and follow a fade within a second.
  const int bin = DecayingHistogram::binOf(power);
  slow_.addToBin(bin);
  fast_.addToBin(bin);
  quick_.addToBin(bin);
  floor_.addToBin(bin);
  sinceQuiet_ = toneHolds ? 0 : sinceQuiet_ + 1;  // a tone that holds its phase is no noise
  toneHolds_ = toneHolds;
  duty_ += dutyStep_ * ((keyDown ? 1.0 : 0.0) - duty_);
  if (++frames_ % kUpdateEvery != 0) return;
  // Once the gaps between marks have been heard for a while, the noise is their median power;
  // before, a low percentile of all frames, which the marks among them pull up.
  noise_ = quietWeight_ >= kLeastQuietWeight ? quiet_.percentile(0.5) / medianScale_
                                             : slow_.percentile(kNoisePercentile) / lowScale_;
  if (gapsStandAbove(noise_) || noiseIsStale(noise_)) {
    relearnNoise();
    return;
  }
  // The key-down frames are the loudest `duty` of the last second: the middle of them is the
  // typical mark, neither the ramps at its edges nor the noise peaks on top of it.
  const double duty = std::clamp(duty_, 0.15, 0.6);
  const double steady = std::max(0.0, fast_.percentile(1 - duty / 2) - noise_);
  followSwing(steady, duty_);
  // In a fade the last second's marks lag the level by half a second, 6 dB on a steep slope:
  // the mark level then comes from the last fifth of a second, blended in decibels.
  const double fading =
      std::clamp((swingDb() - kSteadySwingDb) / (kFadingSwingDb - kSteadySwingDb), 0.0, 1.0);
  mark_ = steady;
  if (fading > 0 && steady > 0) {
    const double quick = std::max(0.0, quick_.percentile(1 - duty / 2) - noise_);
    if (quick > 0) mark_ = std::exp((1 - fading) * std::log(steady) + fading * std::log(quick));
  }
  // P(power > q * mean) = exp(-q) for noise alone.
  leastSnr_ = std::max(kLeastSnr, kAboveNoiseAlone * (-std::log(duty / 2) - 1));
  noise_ = std::max(noise_, kCleanNoise * mark_);
}

void LevelTracker::followSwing(double steadyMark, double duty) {
  if (!(steadyMark > 0) || duty < kLeastDutyForSwing) return;
  const double db = 10 * std::log10(steadyMark);
  const double change = db - steadyDb_[steadyDbPos_];
  steadyDb_[steadyDbPos_] = db;
  steadyDbPos_ = (steadyDbPos_ + 1) % steadyDb_.size();
  // The first second has nothing to compare with.
  if (++swingUpdates_ > static_cast<int>(steadyDb_.size())) {
    changes_.add(change * change);
    swing_ = changes_.percentile(0.5) / kMedianOfSquare;
  }
}

void LevelTracker::setDegreesOfFreedom(double dof) {
  if (dof <= 1) {
    medianScale_ = std::numbers::ln2;
    lowScale_ = kNoiseScale;
    return;
  }
  // Wilson and Hilferty: the cube root of a gamma variable is nearly normal.
  const double v = 1 / (9 * dof);
  medianScale_ = std::pow(1 - v, 3);
  lowScale_ = std::pow(std::max(0.05, 1 - v + kNoiseQuantileZ * std::sqrt(v)), 3);
}

double LevelTracker::powerLogLikelihoodRatio(double power, double dof) const {
  if (!deciding()) return -10;
  const double s = snr();
  return dof * (power / noise_ * s / (1 + s) - std::log1p(s)) + kKeyDownPrior;
}

double LevelTracker::logLikelihoodRatio(std::complex<double> sum, std::complex<double> prior,
                                        bool atMarkEdge) const {
  if (!deciding()) return -10;
  // A tone of unknown phase weighs I0(2A|s|/N); with the phase known to have the von Mises
  // distribution around the prior's direction, averaging over it gives I0(|2As/N + prior|)
  // over I0 of the prior's concentration.
  // No prior: ln I0(0) is 0, and taking 0 off changes nothing.
  const double known = prior == std::complex<double>{} ? 0.0 : LogBesselI0(std::abs(prior));
  const auto atLevel = [&](double mark) {
    const double x = std::abs(2 * std::sqrt(mark) * sum / noise_ + prior);
    return -mark / noise_ + LogBesselI0(x) - known;
  };
  const double tracked = atLevel(mark_) + kKeyDownPrior;
  if (!weighsFadedLevel() || atMarkEdge) return tracked;
  // The mark's likelihood is that of a mixture of the two levels.
  const double other = atLevel(kFadedGain * mark_) + kKeyDownPrior;
  const double top = std::max(tracked, other);
  return top + std::log((1 - kFadedShare) * std::exp(tracked - top) +
                        kFadedShare * std::exp(other - top));
}

}  // namespace sv::robust
