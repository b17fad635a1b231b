#include "robust_cw/mark_detector.h"

#include <algorithm>
#include <cmath>

namespace sv::robust {
namespace {

constexpr double kLongestDotSeconds = 0.25;
// A frame's matched sum must be this sure of the key (in log-likelihood) for its phase step to
// count.
constexpr double kSureOfKey = 1;
// A frame this many times above the mark and noise levels is a crash, if it lasts no longer
// than the longest crash.
constexpr double kCrashFactor = 4;
constexpr double kLongestCrashSeconds = 0.024;
// The moving sums are added up afresh this often, so that rounding cannot build up.
constexpr int kExactSumEvery = 4096;
// The power detector's short sums: 12 ms pass a tone up to about 40 Hz off with little loss,
// what a Doppler spread of 10 Hz or the last of a chirp leave.
constexpr double kPieceSeconds = 0.012;
// Once the carrier's loop shows that the phase does not hold from sum to sum, the power
// detector reads the marks where they show that their level does not hold either: their powers
// spread far wider than a steady tone's at the same level would (their lower quartile under
// this share of that tone's, over their upper one), as a path whose Doppler spread fades them
// within a dot does. A slow fade spreads them too, but the mark level follows it (it swings
// more than this over a second), and the coherent sum reads it better.
constexpr double kFadingSpreadShare = 0.7;
constexpr double kSlowFadeSwingDb = 4.5;
constexpr double kMarkPowerSeconds = 3;
constexpr int kSpreadEvery = 64;
constexpr double kSwitchSeconds = 0.5;  // frames between updates of the marks' spread
// The quartile z of the normal distribution.
constexpr double kQuartileZ = 0.674;
// A sum whose overlapping sums stand this close to the tracked mark level lies at the edge of
// a mark at that level, or inside it.
constexpr double kUnderTrackedEdge = 0.5;

// A steady tone's power in the matched sum at this signal-to-noise ratio: its lower quartile
// over its upper one. The power A^2 + 2A Re(n) + |n|^2 has mean A^2 + N and variance
// 2 A^2 N + N^2; it is taken as normal.
double SteadySpread(double snr) {
  const double relative = std::sqrt(2 * snr + 1) / (snr + 1);
  return std::max(0.0, (1 - kQuartileZ * relative) / (1 + kQuartileZ * relative));
}

std::complex<double> Wide(std::complex<float> z) {
  return {z.real(), z.imag()};
}

}  // namespace

double MarkProbability(double llr) {
  return 1 / (1 + std::exp(-std::clamp(llr, -30.0, 30.0)));
}

MarkDetector::MarkDetector(double framesPerSecond)
    : levels_(framesPerSecond),
      history_(static_cast<std::size_t>(std::ceil(kLongestDotSeconds * framesPerSecond)) + 1),
      rawHistory_(history_.capacity()),
      powers_(2 * history_.capacity()),
      blankedPowers_(powers_.capacity()),
      longestCrash_(static_cast<int>(std::ceil(kLongestCrashSeconds * framesPerSecond))),
      carrier_(framesPerSecond, static_cast<int>(history_.capacity())),
      power_(framesPerSecond, static_cast<int>(history_.capacity()) - 1,
             static_cast<int>(std::lround(kPieceSeconds * framesPerSecond))),
      markPowers_(framesPerSecond, kMarkPowerSeconds),
      switchFrames_(static_cast<int>(kSwitchSeconds * framesPerSecond)) {
  reset(false);
}

void MarkDetector::reset(bool keepLevels) {
  if (!keepLevels) {
    levels_.reset();
    markPowers_.reset();
    markSpread_ = 1;
    byPower_ = false;
    against_ = 0;
  }
  carrier_.reset();
  power_.reset(keepLevels);
  history_.fill({});
  rawHistory_.fill({});
  count_ = 0;
  sum_ = {};
  rawSum_ = {};
  lastClean_ = {};
  blanked_ = 0;
  steps_.reset();
}

void MarkDetector::setSumLength(int frames) {
  sumLength_ = std::clamp(frames, 1, static_cast<int>(history_.capacity()) - 1);
  sinceExactSum_ = kExactSumEvery;  // the sums are added up afresh at the next frame
  carrier_.setSumLength(sumLength_);
  power_.setSumLength(sumLength_);
  levels_.setSumLength(sumLength_);
}

std::complex<float> MarkDetector::blank(std::complex<float> z, bool keyDown) {
  // A static crash or a click far above the mark is blanked before it enters the matched
  // filter: inside a mark the last frame before it stands in, in a gap nothing. A crash is
  // short; a frame that stays far above the levels for longer is a louder signal, which the
  // levels learn from the unblanked sum.
  if (levels_.mark() > 0 &&
      std::norm(z) > kCrashFactor * (levels_.mark() + levels_.noise() * sumLength_)) {
    if (blanked_ < longestCrash_) {
      ++blanked_;
      return keyDown ? lastClean_ : std::complex<float>{};
    }
    return z;
  }
  blanked_ = 0;
  lastClean_ = z;
  return z;
}

void MarkDetector::advanceSums(std::complex<float> z, std::complex<float> raw) {
  ++count_;
  history_.at(count_) = z;
  rawHistory_.at(count_) = raw;
  if (++sinceExactSum_ >= kExactSumEvery) {
    sinceExactSum_ = 0;
    sum_ = {};
    rawSum_ = {};
    for (int i = 0; i < sumLength_; ++i) {
      sum_ += Wide(history_.at(count_ - i));
      rawSum_ += Wide(rawHistory_.at(count_ - i));
    }
    return;
  }
  const std::complex<float> leaving = history_.at(count_ - sumLength_);
  const std::complex<float> rawLeaving = rawHistory_.at(count_ - sumLength_);
  sum_ += std::complex<double>(z.real() - leaving.real(), z.imag() - leaving.imag());
  rawSum_ += std::complex<double>(raw.real() - rawLeaving.real(), raw.imag() - rawLeaving.imag());
}

void MarkDetector::learnQuiet(double rawPower, double blankedPower, std::int64_t frame,
                              const KeySegmenter& segmenter) {
  // The noise is learnt from frames in the middle of long enough gaps: a frame this far back
  // holds no part of the mark before the gap, and the key, still up now, shows that no mark
  // after it had begun to enter it.
  const std::int64_t quietLag = sumLength_ + segmenter.minimum();
  powers_.at(frame) = rawPower;
  blankedPowers_.at(frame) = blankedPower;
  // Levels that know a clean signal learn only from frames this reading has heard itself: in a
  // re-read of the kept frames the key state before them is unknown, and the ring's powers for
  // them are another reading's, among them the first mark of a signal that starts at once; its
  // full power taken for a gap has the noise learnt afresh from the marks that follow, and the
  // first words are lost. In noise those powers are noise alike, or a mark the gaps' median
  // shrugs off.
  const KeyRun gap = segmenter.current();
  const bool clean = levels_.ready() && !levels_.noisy();
  const double heard = clean ? std::min(gap.frames(), static_cast<double>(count_)) : gap.frames();
  if (!gap.mark && heard >= quietLag + sumLength_) {
    levels_.pushQuiet(powers_.at(frame - quietLag), blankedPowers_.at(frame - quietLag));
    const double power = power_.powerBack(static_cast<int>(quietLag));
    power_.levels().pushQuiet(power, power);  // its sums are blanked already
  }
}

void MarkDetector::learnMarkSpread(std::int64_t frame, const KeySegmenter& segmenter) {
  // From within the key-down runs only: the sum this far back lies wholly inside the mark,
  // whose edges would otherwise spread its powers too.
  const KeyRun run = segmenter.current();
  const int inside = sumLength_ / 2 + segmenter.minimum();
  if (run.mark && run.frames() >= sumLength_ + segmenter.minimum()) {
    markPowers_.add(powers_.at(frame - inside));
  }
  if (++sinceSpread_ < kSpreadEvery) return;
  sinceSpread_ = 0;
  const double upper = markPowers_.percentile(0.75);
  markSpread_ = upper > 0 ? markPowers_.percentile(0.25) / upper : 1;
}

bool MarkDetector::atMarkEdge(std::int64_t frame) const {
  if (!speedKnown_) return true;
  const std::int64_t last = std::min<std::int64_t>(sumLength_ - 1, count_ - 1);
  double overlapping = 0;
  for (std::int64_t i = 1; i <= last; ++i) {
    overlapping = std::max(overlapping, powers_.at(frame - i));
  }
  return overlapping - levels_.noise() >= kUnderTrackedEdge * levels_.mark();
}

void MarkDetector::choosePowerDetector() {
  if (!carrier_.fitMeasured() || !levels_.swingMeasured() || !power_.levels().ready()) return;
  const bool byPower = carrier_.phaseWanders() && levels_.swingDb() < kSlowFadeSwingDb &&
                       markSpread_ < kFadingSpreadShare * SteadySpread(levels_.snr());
  // The levels scatter from update to update: the choice changes only once the evidence has
  // stood against it for a while.
  against_ = byPower == byPower_ ? 0 : against_ + 1;
  if (against_ >= switchFrames_) {
    byPower_ = byPower;
    against_ = 0;
  }
}

double MarkDetector::process(std::complex<float> z, std::int64_t frame,
                             const KeySegmenter& segmenter) {
  const std::complex<float> raw = z;
  const std::complex<float> clean = blank(z, segmenter.keyDown());
  advanceSums(clean, raw);
  const double power = power_.push(clean);
  // The noise that steps up is watched on the coherent levels; the power detector's are taken
  // as holding a tone, so that they never forget their noise on their own.
  power_.levels().push(power, segmenter.keyDown(), true);
  const double norm = static_cast<double>(sumLength_) * sumLength_;
  const double rawPower = std::norm(rawSum_) / norm;
  levels_.push(rawPower, segmenter.keyDown(), carrier_.locked());
  learnMarkSpread(frame, segmenter);
  learnQuiet(rawPower, std::norm(sum_) / norm, frame, segmenter);
  // The carrier's phase is followed with the key state judged by power alone: a phase gone
  // astray must not make the marks that would bring it back look like noise.
  const std::complex<double> matched = sum_ / static_cast<double>(sumLength_);
  choosePowerDetector();
  // The edge is looked for only where it counts: it takes a pass over the sum's frames.
  const double llr =
      byPower_ ? power_.logLikelihoodRatio(power)
               : levels_.logLikelihoodRatio(matched, carrier_.prior(),
                                            levels_.weighsFadedLevel() && atMarkEdge(frame));
  const double plain = levels_.logLikelihoodRatio(matched);
  carrier_.follow(matched, MarkProbability(plain), std::sqrt(levels_.mark()), levels_.noise());
  // The phase step over key-down frames, less that of the noise alone, which the channel
  // filter correlates from frame to frame and which would pull the estimate towards zero. The
  // step is taken around the middle of the matched sum and judged by that sum alone: the key
  // state the segmenter reports now belongs to frames a good part of a dot back, and steps
  // taken across a mark's edge with it would mix noise into the mark's mean and the mark into
  // the noise's.
  if (std::abs(llr) >= kSureOfKey) {
    const int newer = std::max(0, (sumLength_ - PhaseSteps::kFrames) / 2);
    steps_.observe(history_.at(count_ - newer), history_.at(count_ - newer - PhaseSteps::kFrames),
                   llr > 0);
  }
  return llr;
}

void MarkDetector::followBack(CarrierPhase& loop, const FrameHistory& history) {
  loop.reverse();
  loop.setSumLength(sumLength_);
  const int length = sumLength_;
  const std::int64_t first = history.oldest();
  const std::int64_t end = history.end();
  const double amplitude = std::sqrt(levels_.mark());
  // The matched sums of the frames, newest first, each over the `length` frames up to it.
  std::complex<double> sum{};
  for (int i = 0; i < length && end - 1 - i >= first; ++i) sum += Wide(history.at(end - 1 - i));
  std::size_t nextRetune = 0;
  for (std::int64_t f = end - 1; f >= first; --f) {
    // Back past a step of the tuning, the tone stood that much higher in the frames.
    while (nextRetune < history.retunes() && history.retune(nextRetune).frame >= f) {
      loop.retune(history.retune(nextRetune++).hz);
    }
    if (f - length + 1 < first) {
      loop.follow({}, 0, amplitude, levels_.noise());  // no whole sum: the phase runs on
      continue;
    }
    const std::complex<double> matched = sum / static_cast<double>(length);
    const double plain = levels_.logLikelihoodRatio(matched);
    loop.follow(matched, MarkProbability(plain), amplitude, levels_.noise());
    sum -= Wide(history.at(f));
    if (f - length >= first) sum += Wide(history.at(f - length));
  }
  carrier_ = loop;
  carrier_.reverse();
}

}  // namespace sv::robust
