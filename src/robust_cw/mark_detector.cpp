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
      longestCrash_(static_cast<int>(std::ceil(kLongestCrashSeconds * framesPerSecond))),
      carrier_(framesPerSecond, static_cast<int>(history_.capacity())) {
  reset(false);
}

void MarkDetector::reset(bool keepLevels) {
  if (!keepLevels) levels_.reset();
  carrier_.reset();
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

void MarkDetector::learnQuiet(double rawPower, std::int64_t frame, const KeySegmenter& segmenter) {
  // The noise is learnt from frames in the middle of long enough gaps: a frame this far back
  // holds no part of the mark before the gap, and the key, still up now, shows that no mark
  // after it had begun to enter it.
  const std::int64_t quietLag = sumLength_ + segmenter.minimum();
  powers_.at(frame) = rawPower;
  const KeyRun gap = segmenter.current();
  if (!gap.mark && gap.frames() >= quietLag + sumLength_) {
    levels_.pushQuiet(powers_.at(frame - quietLag));
  }
}

double MarkDetector::process(std::complex<float> z, std::int64_t frame,
                             const KeySegmenter& segmenter) {
  const std::complex<float> raw = z;
  advanceSums(blank(z, segmenter.keyDown()), raw);
  const double norm = static_cast<double>(sumLength_) * sumLength_;
  const double rawPower = std::norm(rawSum_) / norm;
  levels_.push(rawPower, segmenter.keyDown(), carrier_.locked());
  learnQuiet(rawPower, frame, segmenter);
  // The carrier's phase is followed with the key state judged by power alone: a phase gone
  // astray must not make the marks that would bring it back look like noise.
  const std::complex<double> matched = sum_ / static_cast<double>(sumLength_);
  const double llr = levels_.logLikelihoodRatio(matched, carrier_.prior());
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
