#include "robust_cw/reading.h"

#include <algorithm>
#include <cmath>

namespace sv::robust {
namespace {

// Before the speed is known the filter is matched to a dot at 30 WPM, a fair compromise for 12
// to 45 WPM.
constexpr double kFirstDotSeconds = 0.04;
// The matched sum covers this much of a dot: a little shorter than the dot keeps the edges sharp.
constexpr double kSumPerDot = 0.8;
// The longest dot the matched sum (a quarter of a second at most) is matched to.
constexpr double kLongestDotSeconds = 0.25 / kSumPerDot;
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
// How far one mark moves the evidence per frame expected of a mark.
constexpr double kEvidenceFollow = 0.25;

int SumFrames(double dotFrames) {
  return static_cast<int>(std::lround(kSumPerDot * dotFrames));
}

}  // namespace

Reading::Reading(double framesPerSecond, const MorseTrie& trie)
    : framesPerSecond_(framesPerSecond),
      detector_(framesPerSecond),
      segmenter_(static_cast<int>(std::ceil(kLongestDotSeconds * framesPerSecond))),
      timing_(framesPerSecond),
      sequence_(trie),
      backward_(detector_.carrier()) {
  restart({});
}

void Reading::restart(Keep keep) {
  if (!keep.levels) markEvidence_ = 0;
  detector_.reset(keep.levels);
  segmenter_.reset();
  sequence_.reset();
  if (!keep.timing) timing_.restart();
  firstRuns_.clear();
  seeded_ = false;
  readFrom_ = std::numeric_limits<std::int64_t>::min();
  seedFrom_ = std::numeric_limits<std::int64_t>::min();
  wordEnded_ = false;
  setSumLength(SumFrames(timing_.ready() ? timing_.unit() : kFirstDotSeconds * framesPerSecond_));
}

void Reading::relearn(double dotFrames) {
  restart({.timing = false, .levels = true});
  setSumLength(SumFrames(dotFrames));
}

void Reading::rewind(const FrameHistory& history) {
  backward_ = detector_.carrier();
  restart({.timing = true, .levels = true});  // sets the sum length the new reading uses
  detector_.followBack(backward_, history);
}

bool Reading::seedNow() {
  if (timing_.ready()) return false;
  const bool seeded = trySeed(kSeedMarksAfterPause);
  seeded_ = false;
  return seeded;
}

bool Reading::takeSeeded() {
  const bool seeded = seeded_;
  seeded_ = false;
  return seeded;
}

bool Reading::trySeed(int marksNeeded) {
  if (!firstRuns_.seed(timing_, marksNeeded)) return false;
  seeded_ = true;
  return true;
}

void Reading::setSumLength(int frames) {
  detector_.setSumLength(frames);
  const int length = detector_.sumLength();
  const double dot = length / kSumPerDot;
  segmenter_.setTimes(std::max(2, static_cast<int>(std::lround(0.25 * dot))), length / 2.0,
                      static_cast<int>(std::lround(dot)));
}

ElementLengths Reading::scaledLengths() const {
  ElementLengths l = timing_.lengths();
  l.wordGap = std::max(l.characterGap * 1.2, l.wordGap * wordGapScale_);
  // The marks and gaps spread at least as far as the detector's error at the present level: a
  // weak signal's outliers, which the clusters take for their neighbours', hide from the
  // learnt spread. A strong signal's spread only as far as the keying does. The detector's
  // error is about the same number of frames in every mark and gap, so in log length it is
  // smaller for the longer ones.
  const double snr = levels().snr();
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

void Reading::push(std::complex<float> z, std::int64_t frame) {
  detector_.setSpeedKnown(timing_.ready());
  const double llr = detector_.process(z, frame, segmenter_);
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

void Reading::finish() {
  const KeyRun open = segmenter_.current();
  if (open.mark || !timing_.ready() || wordEnded_) return;
  sequence_.endWord(open, scaledLengths());
  wordEnded_ = true;
}

void Reading::onRun(const KeyRun& run) {
  if (run.mark) wordEnded_ = false;
  if (!timing_.ready()) {
    if (run.start >= seedFrom_) firstRuns_.add(run);
    if (run.mark) trySeed(kSeedMarks);
    return;
  }
  if (wordEnded_ && !run.mark) {  // the rest of a gap already read as a word end
    if (run.evidence >= kLeastEvidenceToLearn) timing_.learnWordEnd(run.frames());
    return;
  }
  if (run.end <= readFrom_) return;
  KeyRun weighed = run;
  weighed.markEvidence = markEvidence_ * levels().snr();
  sequence_.push(weighed, scaledLengths());
  learnMarkEvidence(run);
  const double dotBefore = timing_.unit();
  // Only runs the detector is sure of teach the timing: a blip that the sequence decoder reads
  // as noise must not pull the dot length down.
  const bool reseeded =
      run.evidence >= kLeastEvidenceToLearn && timing_.learn({run.mark, run.frames()});
  const double dot = timing_.unit();
  if (reseeded || std::abs(dot - dotBefore) > 0.1 * dotBefore) setSumLength(SumFrames(dot));
}

void Reading::learnMarkEvidence(const KeyRun& run) {
  // The evidence per frame of marks that are clearly elements, for each unit of the
  // signal-to-noise ratio, so that a fade is followed as soon as the levels follow it.
  const ElementLengths& l = timing_.lengths();
  if (run.mark && run.frames() >= 0.7 * l.dot && run.frames() <= 1.5 * l.dash &&
      levels().snr() > 0) {
    const double rate = run.evidence / run.frames() / levels().snr();
    markEvidence_ =
        markEvidence_ > 0 ? markEvidence_ + kEvidenceFollow * (rate - markEvidence_) : rate;
  }
}

}  // namespace sv::robust
