#include "robust_cw/keying_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sv::robust {
namespace {

// Before the speed is known the filter is matched to a dot at 30 WPM, a fair compromise for 12
// to 45 WPM.
constexpr double kFirstDotSeconds = 0.04;
// The matched sum covers this much of a dot: a little shorter than the dot keeps the edges sharp.
constexpr double kSumPerDot = 0.8;
constexpr double kLongestDotSeconds = 0.25;
// Durations kept for the first timing estimate.
constexpr std::size_t kFirstRuns = 128;
// Marks that seed the timing, or fewer after a long pause. A dozen marks hold a few of each
// kind of element and gap even in a weak signal's blips, and the first speed decides how the
// recording is read until the timing's next check: the seed waits for them, and the frames
// since the lock are read again once it is known, so no character is lost by waiting.
constexpr int kSeedMarks = 12;
constexpr int kSeedMarksAfterPause = 4;
constexpr double kPauseSeconds = 1.2;
constexpr double kLeastEvidenceToLearn = 4;
// The detector's own error in a gap's length, in log length, is about this over the square
// root of the signal-to-noise ratio.
constexpr double kDetectorSpread = 2.0;
// A first mark with less than this share of the typical one's evidence per frame is taken for
// noise; the signal starts with the first mark that holds kSignalStartShare of the strongest's.
constexpr double kLeastShareOfTypical = 0.1;
constexpr double kSignalStartShare = 0.1;
// The text read once the speed is known starts at the first mark that holds this share of the
// typical mark's evidence per frame: the weaker ones before it are blips of noise. The share is
// low because the first real mark was judged by levels still learning the signal.
constexpr double kTextStartShare = 0.2;
constexpr int kStepFrames = 8;
// How far one mark moves the evidence per frame expected of a mark.
constexpr double kEvidenceFollow = 0.25;
// The phase-step means: how fast they follow, and how far each must have filled (about 100
// frames) before the frequency tracking trusts their difference. Right after a reset in the
// middle of a signal, with the timing already known, the key-up mean alone would otherwise
// steer the tracking away from the tone.
constexpr double kStepFollow = 0.003;
constexpr double kLeastStepWeight = 0.25;
// A frame's matched sum must be this sure of the key (in log-likelihood) for its step to count.
constexpr double kSureOfKey = 1;
// A frame this many times above the mark and noise levels is a crash, if it lasts no longer
// than the longest crash.
constexpr double kCrashFactor = 4;
constexpr double kLongestCrashSeconds = 0.024;

// The probability of key down that a log-likelihood ratio gives.
double MarkProbability(double llr) {
  return 1 / (1 + std::exp(-std::clamp(llr, -30.0, 30.0)));
}

}  // namespace

KeyingReader::KeyingReader(double framesPerSecond, const MorseTrie& trie)
    : framesPerSecond_(framesPerSecond),
      levels_(framesPerSecond),
      timing_(framesPerSecond),
      sequence_(trie),
      history_(static_cast<std::size_t>(std::ceil(kLongestDotSeconds * framesPerSecond)) + 1),
      rawHistory_(history_.size()),
      powers_(2 * history_.size()),
      longestCrash_(static_cast<int>(std::ceil(kLongestCrashSeconds * framesPerSecond))),
      carrier_(framesPerSecond, static_cast<int>(history_.size())),
      backward_(carrier_) {
  firstRuns_.reserve(kFirstRuns);
  seedDurations_.reserve(kFirstRuns);
  seedEvidence_.reserve(kFirstRuns);
  reset(false, false);
}

void KeyingReader::reset(bool keepTiming, bool keepLevels) {
  if (!keepLevels) {
    levels_.reset();
    markEvidence_ = 0;
  }
  segmenter_.reset();
  carrier_.reset();
  sequence_.reset();
  if (!keepTiming) timing_.restart();
  std::fill(history_.begin(), history_.end(), std::complex<float>{});
  std::fill(rawHistory_.begin(), rawHistory_.end(), std::complex<float>{});
  lastClean_ = {};
  blanked_ = 0;
  historyPos_ = 0;
  sum_ = {};
  rawSum_ = {};
  stepDown_ = {};
  stepUp_ = {};
  weightDown_ = 0;
  weightUp_ = 0;
  firstRuns_.clear();
  seeded_ = false;
  readFrom_ = std::numeric_limits<std::int64_t>::min();
  wordEnded_ = false;
  const double dot = timing_.ready() ? timing_.unit() : kFirstDotSeconds * framesPerSecond_;
  setSumLength(static_cast<int>(std::lround(kSumPerDot * dot)));
}

std::complex<double> KeyingReader::phaseStep() const {
  if (weightDown_ < kLeastStepWeight || weightUp_ < kLeastStepWeight) return {};
  return stepDown_ - stepUp_;
}

void KeyingReader::relearn(double dot) {
  reset(false, true);
  setSumLength(static_cast<int>(std::lround(kSumPerDot * dot)));
}

void KeyingReader::rewind(std::int64_t first, std::int64_t end,
                          std::span<const std::complex<float>> ring,
                          std::span<const Retune> retunes) {
  backward_ = carrier_;
  reset(true, true);  // sets the sum length the reading again will use
  backward_.reverse();
  backward_.setSumLength(sumLength_);
  const int length = sumLength_;
  const auto size = static_cast<std::int64_t>(ring.size());
  const auto frameAt = [&ring, size](std::int64_t f) {
    const std::complex<float> z = ring[static_cast<std::size_t>(f % size)];
    return std::complex<double>(z.real(), z.imag());
  };
  const double amplitude = std::sqrt(levels_.mark());
  // The matched sums of the frames, newest first, each over the `length` frames up to it.
  std::complex<double> sum{};
  for (int i = 0; i < length && end - 1 - i >= first; ++i) sum += frameAt(end - 1 - i);
  std::size_t nextRetune = retunes.size();
  for (std::int64_t f = end - 1; f >= first; --f) {
    // Back past a step of the mixer, the tone stood that much higher in the frames.
    while (nextRetune > 0 && retunes[nextRetune - 1].frame >= f) {
      backward_.retune(retunes[--nextRetune].hz);
    }
    if (f - length + 1 < first) {
      backward_.follow({}, 0, amplitude, levels_.noise());  // no whole sum: the phase runs on
      continue;
    }
    const std::complex<double> matched = sum / static_cast<double>(length);
    const double plain = levels_.logLikelihoodRatio(matched);
    backward_.follow(matched, MarkProbability(plain), amplitude, levels_.noise());
    sum -= frameAt(f);
    if (f - length >= first) sum += frameAt(f - length);
  }
  carrier_ = backward_;
  carrier_.reverse();
}

bool KeyingReader::seedNow() {
  if (timing_.ready()) return false;
  const bool seeded = trySeed(kSeedMarksAfterPause);
  seeded_ = false;
  return seeded;
}

int KeyingReader::stepFrames() {
  return kStepFrames;
}

bool KeyingReader::takeSeeded() {
  const bool seeded = seeded_;
  seeded_ = false;
  return seeded;
}

void KeyingReader::setSumLength(int frames) {
  sumLength_ = std::clamp(frames, 1, static_cast<int>(history_.size()) - 1);
  const double dot = sumLength_ / kSumPerDot;
  segmenter_.setTimes(std::max(2, static_cast<int>(std::lround(0.25 * dot))), sumLength_ / 2.0);
  sinceExactSum_ = 1 << 30;  // the sum is recomputed at the next frame
  carrier_.setSumLength(sumLength_);
}

ElementLengths KeyingReader::scaledLengths() const {
  ElementLengths l = timing_.lengths();
  l.wordGap = std::max(l.characterGap * 1.2, l.wordGap * wordGapScale_);
  // The marks and gaps spread at least as far as the detector's error at the present level: a
  // weak signal's outliers, which the clusters take for their neighbours', hide from the
  // learnt spread. A strong signal's spread only as far as the keying does. The detector's
  // error is about the same number of frames in every mark and gap, so in log length it is
  // smaller for the longer ones.
  const double snr = levels_.snr();
  const double detector = snr > 0 ? kDetectorSpread / std::sqrt(snr) : 1;
  const auto floored = [detector](double spread, double length, double shortest, double widest) {
    return std::clamp(detector * shortest / length, spread, widest);
  };
  constexpr double mark = ElementLengths::kWidestMarkSpread;
  constexpr double gap = ElementLengths::kWidestGapSpread;
  l.dotSpread = floored(l.dotSpread, l.dot, l.dot, mark);
  l.dashSpread = floored(l.dashSpread, l.dash, l.dot, mark);
  l.elementGapSpread = floored(l.elementGapSpread, l.elementGap, l.elementGap, gap);
  l.characterGapSpread = floored(l.characterGapSpread, l.characterGap, l.elementGap, gap);
  return l;
}

void KeyingReader::push(std::complex<float> z, std::int64_t frame) {
  // A static crash or a click far above the mark is blanked before it enters the matched
  // filter: inside a mark the last frame before it stands in, in a gap nothing. A crash is
  // short; a frame that stays far above the levels for longer is a louder signal, which the
  // levels learn from the unblanked sum.
  const std::complex<float> raw = z;
  if (levels_.mark() > 0 &&
      std::norm(z) > kCrashFactor * (levels_.mark() + levels_.noise() * sumLength_)) {
    if (blanked_ < longestCrash_) {
      z = segmenter_.keyDown() ? lastClean_ : std::complex<float>{};
      ++blanked_;
    }
  } else {
    blanked_ = 0;
    lastClean_ = z;
  }
  const std::size_t n = history_.size();
  historyPos_ = (historyPos_ + 1) % n;
  history_[historyPos_] = z;
  rawHistory_[historyPos_] = raw;
  const std::size_t leaving = (historyPos_ + n - sumLength_) % n;
  if (++sinceExactSum_ >= 4096) {
    sinceExactSum_ = 0;
    sum_ = {};
    rawSum_ = {};
    for (int i = 0; i < sumLength_; ++i) {
      const std::size_t at = (historyPos_ + n - i) % n;
      sum_ += std::complex<double>(history_[at].real(), history_[at].imag());
      rawSum_ += std::complex<double>(rawHistory_[at].real(), rawHistory_[at].imag());
    }
  } else {
    sum_ += std::complex<double>(z.real() - history_[leaving].real(),
                                 z.imag() - history_[leaving].imag());
    rawSum_ += std::complex<double>(raw.real() - rawHistory_[leaving].real(),
                                    raw.imag() - rawHistory_[leaving].imag());
  }
  const double norm = static_cast<double>(sumLength_) * sumLength_;
  const double rawPower = std::norm(rawSum_) / norm;

  levels_.push(rawPower, segmenter_.keyDown());
  // The noise is learnt from frames in the middle of long enough gaps: a frame this far back
  // holds no part of the mark before the gap, and the key, still up now, shows that no mark
  // after it had begun to enter it.
  const auto ring = static_cast<std::int64_t>(powers_.size());
  const std::int64_t quietLag = sumLength_ + segmenter_.minimum();
  powers_[frame % ring] = rawPower;
  const KeyRun gap = segmenter_.current();
  if (!gap.mark && gap.frames() >= quietLag + sumLength_) {
    levels_.pushQuiet(powers_[(frame - quietLag) % ring]);
  }
  // The carrier's phase is followed with the key state judged by power alone: a phase gone
  // astray must not make the marks that would bring it back look like noise.
  const std::complex<double> matched = sum_ / static_cast<double>(sumLength_);
  const double llr = levels_.logLikelihoodRatio(matched, carrier_.prior());
  const double plain = levels_.logLikelihoodRatio(matched);
  carrier_.follow(matched, MarkProbability(plain), std::sqrt(levels_.mark()), levels_.noise());
  // The phase step over key-down frames, less that of the noise alone, which the channel
  // filter correlates from frame to frame and which would pull the estimate towards zero.
  // A step over several frames measures a small offset more precisely than one from frame to
  // frame, and still leaves +-30 Hz unambiguous. The step is taken around the middle of the
  // matched sum and judged by that sum alone: the key state the segmenter reports now
  // belongs to frames a good part of a dot back, and steps taken across a mark's edge with it
  // would mix noise into the mark's mean and the mark into the noise's.
  if (std::abs(llr) >= kSureOfKey) {
    const int newer = std::max(0, (sumLength_ - kStepFrames) / 2);
    const std::complex<float> after = history_[(historyPos_ + n - newer) % n];
    const std::complex<float> before = history_[(historyPos_ + n - newer - kStepFrames) % n];
    const std::complex<double> step(after.real() * before.real() + after.imag() * before.imag(),
                                    after.imag() * before.real() - after.real() * before.imag());
    const bool down = llr > 0;
    std::complex<double>& mean = down ? stepDown_ : stepUp_;
    mean += kStepFollow * (step - mean);
    double& weight = down ? weightDown_ : weightUp_;
    weight += kStepFollow * (1 - weight);
  }

  const auto ended = segmenter_.push(frame, llr);
  if (ended) onRun(*ended);

  const KeyRun open = segmenter_.current();
  if (!open.mark && timing_.ready() && !wordEnded_) {
    const ElementLengths l = scaledLengths();
    const double boundary = std::sqrt(l.characterGap * l.wordGap);
    if (open.frames() >= std::max(l.wordGap, 1.25 * boundary)) {
      sequence_.endWord(open, l);
      wordEnded_ = true;
    }
  }
  if (!open.mark && !timing_.ready() && open.frames() > kPauseSeconds * framesPerSecond_ &&
      !firstRuns_.empty()) {
    trySeed(kSeedMarksAfterPause);
  }
}

void KeyingReader::finish() {
  const KeyRun open = segmenter_.current();
  if (open.mark || !timing_.ready() || wordEnded_) return;
  sequence_.endWord(open, scaledLengths());
  wordEnded_ = true;
}

bool KeyingReader::trySeed(int marksNeeded) {
  // Blips of noise before the signal, or inside it, would spoil the clusters: a mark with
  // far less evidence per frame than the typical one is taken for part of the gap around it
  // (per frame, since a dash far above the noise holds ten times a dot's evidence). The
  // typical mark is the median of those the detector is fairly sure of, which a few crashes
  // hardly move; before the signal starts blips can outnumber its marks, so only the marks
  // from the first strong one on count for it.
  const auto density = [](const KeyRun& r) { return r.evidence / std::max(1.0, r.frames()); };
  double strongest = 0;
  for (const KeyRun& r : firstRuns_) {
    if (r.mark) strongest = std::max(strongest, density(r));
  }
  seedEvidence_.clear();
  for (const KeyRun& r : firstRuns_) {
    if (!r.mark || r.evidence < kLeastEvidenceToLearn) continue;
    if (seedEvidence_.empty() && density(r) < kSignalStartShare * strongest) continue;
    seedEvidence_.push_back(density(r));
  }
  if (seedEvidence_.empty()) return false;
  const auto middle = seedEvidence_.begin() + seedEvidence_.size() / 2;
  std::nth_element(seedEvidence_.begin(), middle, seedEvidence_.end());
  const double least = kLeastShareOfTypical * *middle;
  seedDurations_.clear();
  int marks = 0;
  for (const KeyRun& r : firstRuns_) {
    const bool mark = r.mark && r.evidence >= kLeastEvidenceToLearn && density(r) >= least;
    if (!mark && !seedDurations_.empty() && !seedDurations_.back().mark) {
      seedDurations_.back().frames += r.frames();
    } else if (mark || !seedDurations_.empty()) {
      seedDurations_.push_back({mark, r.frames()});
    }
    marks += mark ? 1 : 0;
  }
  // The gap after the last mark is not over yet.
  if (!seedDurations_.empty() && !seedDurations_.back().mark) seedDurations_.pop_back();
  if (marks < marksNeeded || !timing_.seed(seedDurations_)) return false;
  seedMisfit_ = timing_.misfit(seedDurations_);
  signalStart_ = std::numeric_limits<std::int64_t>::min();
  for (const KeyRun& r : firstRuns_) {
    if (r.mark && r.evidence >= kLeastEvidenceToLearn && density(r) >= kTextStartShare * *middle) {
      signalStart_ = r.start;
      break;
    }
  }
  seeded_ = true;
  return true;
}

void KeyingReader::onRun(const KeyRun& run) {
  if (run.mark) wordEnded_ = false;
  if (!timing_.ready()) {
    // The key-up time before the first mark is no gap.
    if (firstRuns_.empty() && !run.mark) return;
    if (firstRuns_.size() < kFirstRuns) firstRuns_.push_back(run);
    if (run.mark) trySeed(kSeedMarks);
    return;
  }
  if (wordEnded_ && !run.mark) {  // the rest of a gap already read as a word end
    if (run.evidence >= kLeastEvidenceToLearn) timing_.learnWordEnd(run.frames());
    return;
  }
  if (run.end <= readFrom_) return;
  KeyRun weighed = run;
  weighed.markEvidence = markEvidence_ * levels_.snr();
  sequence_.push(weighed, scaledLengths());
  // The evidence per frame of marks that are clearly elements, for each unit of the
  // signal-to-noise ratio, so that a fade is followed as soon as the levels follow it.
  const ElementLengths& l = timing_.lengths();
  if (run.mark && run.frames() >= 0.7 * l.dot && run.frames() <= 1.5 * l.dash &&
      levels_.snr() > 0) {
    const double rate = run.evidence / run.frames() / levels_.snr();
    markEvidence_ =
        markEvidence_ > 0 ? markEvidence_ + kEvidenceFollow * (rate - markEvidence_) : rate;
  }
  const double dotBefore = timing_.unit();
  // Only runs the detector is sure of teach the timing: a blip that the sequence decoder reads
  // as noise must not pull the dot length down.
  const bool reseeded =
      run.evidence >= kLeastEvidenceToLearn && timing_.learn({run.mark, run.frames()});
  const double dot = timing_.unit();
  if (reseeded || std::abs(dot - dotBefore) > 0.1 * dotBefore) {
    setSumLength(static_cast<int>(std::lround(kSumPerDot * dot)));
  }
}

}  // namespace sv::robust
