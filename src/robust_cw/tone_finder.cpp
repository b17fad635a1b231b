#include "robust_cw/tone_finder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "robust_cw/sample_rates.h"

namespace sv::robust {
namespace {

// How long the statistics remember, in seconds: long enough to hold several characters, short
// enough to follow a new station.
constexpr double kMemorySeconds = 1.5;
// A spectrum whose median bin is this many times the usual noise level holds a crash.
constexpr double kCrashFactor = 4;
constexpr int kLongestCrash = 3;  // spectra
constexpr int kRisenSpectra = 8;  // about two thirds of a second

// About a sixteenth of a second: bins of about 16 Hz, narrow enough to part stations, short
// enough that a dot of fast keying still swings the power.
int SpectrumSize(int workingRate) {
  int p = 64;
  while (p < workingRate / 16.0 && p < 8192) p *= 2;
  return p;
}

int FirstBin(double lowHz, double binHz) {
  return std::max(2, static_cast<int>(std::ceil(lowHz / binHz)));
}
int LastBin(double highHz, double binHz, int size) {
  return std::min(size / 2 - 2, static_cast<int>(std::floor(highHz / binHz)));
}

}  // namespace

Built<ToneFinder> ToneFinder::Make(int workingRate, double lowHz, double highHz,
                                   std::size_t mostCandidates) {
  if (!SampleRateInRange(workingRate))
    return Built<ToneFinder>::failure("working rate must be between 4000 and 384000 Hz");
  const int size = SpectrumSize(workingRate);
  const double binHz = static_cast<double>(workingRate) / size;
  if (!(lowHz >= 0 && highHz <= workingRate / 2.0 &&
        LastBin(highHz, binHz, size) > FirstBin(lowHz, binHz)))
    return Built<ToneFinder>::failure(
        "the search band must span two frequency bins below half the working rate");
  if (mostCandidates == 0)
    return Built<ToneFinder>::failure("the finder must keep at least one candidate");
  return ToneFinder(workingRate, lowHz, highHz, mostCandidates);
}

ToneFinder::ToneFinder(int workingRate, double lowHz, double highHz, std::size_t mostCandidates)
    : workingRate_(workingRate),
      size_(SpectrumSize(workingRate)),
      hop_(size_),
      binHz_(static_cast<double>(workingRate) / size_),
      firstBin_(FirstBin(lowHz, binHz_)),
      lastBin_(LastBin(highHz, binHz_, size_)),
      spectrum_(size_),
      window_(size_),
      history_(size_, 0.0f),
      power_(size_ / 2 + 1, 0.0),
      mean_(size_ / 2 + 1, 0.0),
      meanSquare_(size_ / 2 + 1, 0.0),
      sorted_(size_ / 2 + 1, 0.0),
      scores_(size_ / 2 + 1, 0.0),
      candidates_(size_ / 2 + 1),
      mostCandidates_(mostCandidates) {
  for (int i = 0; i < size_; ++i)
    window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / size_));
}

void ToneFinder::reset() {
  std::fill(history_.begin(), history_.end(), 0.0f);
  restartStatistics();
  std::fill(scores_.begin(), scores_.end(), 0.0);
  historyPos_ = 0;
  sinceSpectrum_ = 0;
  newSpectrum_ = false;
  noiseRise_ = 1;
  floorBefore_ = 0;
  raisedFor_ = 0;
  noiseLevel_ = 0;
  skipped_ = 0;
  found_ = 0;
  ranked_ = true;
}

std::size_t ToneFinder::process(std::span<const float> working) {
  newSpectrum_ = false;
  noiseRise_ = 1;
  std::size_t taken = 0;
  while (taken < working.size()) {
    history_[historyPos_] = working[taken++];
    if (++historyPos_ == size_) historyPos_ = 0;
    if (++sinceSpectrum_ < hop_) continue;
    sinceSpectrum_ = 0;
    newSpectrum_ = takeSpectrum();
    break;
  }
  return taken;
}

bool ToneFinder::takeSpectrum() {
  float* in = spectrum_.input();
  for (int i = 0; i < size_; ++i) in[i] = history_[(historyPos_ + i) & (size_ - 1)] * window_[i];
  spectrum_.transform();
  for (int b = firstBin_ - 1; b <= lastBin_ + 1; ++b) power_[b] = spectrum_.power(b);
  if (isCrash()) return false;
  const double keep = std::exp(-secondsPerSpectrum() / kMemorySeconds);
  weight_ = weight_ * keep + (1 - keep);
  for (int b = firstBin_ - 1; b <= lastBin_ + 1; ++b) {
    mean_[b] = mean_[b] * keep + (1 - keep) * power_[b];
    meanSquare_[b] = meanSquare_[b] * keep + (1 - keep) * power_[b] * power_[b];
  }
  ++spectra_;
  updateNoiseLevel();
  for (int b = firstBin_; b <= lastBin_; ++b) scores_[b] = binScore(b);
  ranked_ = false;
  return true;
}

// A static crash lifts the whole band at once, which no keyed tone does: such a spectrum is
// left out, so that the crash does not look like keying everywhere. A crash is short: a raised
// floor that lasts is the new noise level (the receiver's audio coming back, the volume turned
// up, the end of a recording's digital silence). The statistics then start afresh from it, as
// at the start: for seconds each bin's power would span both levels and spread like keying,
// the whole band over.
bool ToneFinder::isCrash() {
  const bool raised = spectra_ > 0 && medianPowerAbove(kCrashFactor * noiseLevel_);
  if (raised && skipped_ < kLongestCrash) {
    ++skipped_;
    return true;
  }
  if (raised) {
    floorBefore_ = noiseLevel_;
    raisedFor_ = skipped_;
    restartStatistics();
  }
  skipped_ = 0;
  followRise();
  return false;
}

// The median bin (the (n / 2)-th from the lowest) lies above a level when no more than n / 2 bins
// lie at or below it: a count, where finding the median would take a partial sort.
bool ToneFinder::medianPowerAbove(double level) const {
  const int n = lastBin_ - firstBin_ + 1;
  const auto atOrBelow =
      std::count_if(power_.begin() + firstBin_, power_.begin() + lastBin_ + 1,
                    [level](double p) { return p <= level; });
  return atOrBelow <= n / 2;
}

double ToneFinder::medianPower() {
  const int n = lastBin_ - firstBin_ + 1;
  std::copy(power_.begin() + firstBin_, power_.begin() + lastBin_ + 1, sorted_.begin());
  std::nth_element(sorted_.begin(), sorted_.begin() + n / 2, sorted_.begin() + n);
  return sorted_[n / 2];
}

// A few crashes in a row can outlast kLongestCrash: the rise is told only once the floor has
// stood above the old noise for kRisenSpectra, and measured then, for the median of one
// spectrum's powers is ln 2 of their mean, for noise.
void ToneFinder::followRise() {
  if (floorBefore_ <= 0) return;
  const double median = medianPower();
  if (median <= kCrashFactor * floorBefore_) {
    floorBefore_ = 0;
    return;
  }
  if (++raisedFor_ < kRisenSpectra) return;
  noiseRise_ = median / std::numbers::ln2 / floorBefore_;
  floorBefore_ = 0;
}

void ToneFinder::restartStatistics() {
  std::fill(mean_.begin(), mean_.end(), 0.0);
  std::fill(meanSquare_.begin(), meanSquare_.end(), 0.0);
  weight_ = 0;
  spectra_ = 0;
}

void ToneFinder::updateNoiseLevel() {
  const int n = lastBin_ - firstBin_ + 1;
  std::copy(mean_.begin() + firstBin_, mean_.begin() + lastBin_ + 1, sorted_.begin());
  std::nth_element(sorted_.begin(), sorted_.begin() + n / 2, sorted_.begin() + n);
  noiseLevel_ = sorted_[n / 2] / weight_;
}

double ToneFinder::binScore(int bin) const {
  if (weight_ <= 0 || noiseLevel_ <= 0) return 0;
  const double mean = mean_[bin] / weight_;
  const double variance = std::max(0.0, meanSquare_[bin] / weight_ - mean * mean);
  const double spread = std::sqrt(variance);
  // A steady carrier spreads little for its level: weigh the spread by how far it is from
  // steady. Noise and keying both spread about as much as their mean.
  const double keyedness = std::min(1.0, spread / (0.5 * mean + 1e-30));
  return spread * keyedness * keyedness / noiseLevel_;
}

double ToneFinder::refine(int bin) const {
  // A Gaussian through the log powers of the bin and its neighbours: its peak is the tone,
  // within a few percent of a bin for a Hann window.
  const double a = std::log(mean_[bin - 1] + 1e-30), b = std::log(mean_[bin] + 1e-30),
               c = std::log(mean_[bin + 1] + 1e-30);
  const double denominator = a - 2 * b + c;
  double offset = denominator < 0 ? 0.5 * (a - c) / denominator : 0;
  offset = std::clamp(offset, -0.5, 0.5);
  return (bin + offset) * binHz_;
}

// A peak is a bin that scores above both neighbours (ties go to the lower bin); the bins just
// outside the band count as nothing, so a tone at its edge is found too.
std::span<const ToneFinder::Candidate> ToneFinder::candidates() const {
  if (!ranked_) findCandidates();
  return {candidates_.data(), found_};
}

void ToneFinder::findCandidates() const {
  ranked_ = true;
  found_ = 0;
  for (int b = firstBin_; b <= lastBin_; ++b) {
    const double s = scores_[b];
    const double below = b > firstBin_ ? scores_[b - 1] : 0;
    const double above = b < lastBin_ ? scores_[b + 1] : 0;
    if (s > 0 && s > below && s >= above) candidates_[found_++] = {refine(b), s};
  }
  const auto byScore = [](const Candidate& x, const Candidate& y) { return x.score > y.score; };
  const std::size_t kept = std::min(found_, mostCandidates_);
  std::partial_sort(candidates_.begin(), candidates_.begin() + kept, candidates_.begin() + found_,
                    byScore);
  found_ = kept;
}

ToneFinder::Candidate ToneFinder::best(double loHz, double hiHz) const {
  const int lo = std::max(firstBin_, static_cast<int>(std::ceil(loHz / binHz_)));
  const int hi = std::min(lastBin_, static_cast<int>(std::floor(hiHz / binHz_)));
  Candidate found;
  int bestBin = -1;
  for (int b = lo; b <= hi; ++b) {
    if (scores_[b] > found.score) {
      found.score = scores_[b];
      bestBin = b;
    }
  }
  if (bestBin < 0) return {};
  found.hz = refine(bestBin);
  return found;
}

double ToneFinder::scoreAt(double hz) const {
  const int b = static_cast<int>(std::lround(hz / binHz_));
  if (b < firstBin_ || b > lastBin_) return 0;
  return scores_[b];
}

}  // namespace sv::robust
