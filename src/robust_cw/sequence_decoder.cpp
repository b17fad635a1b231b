#include "robust_cw/sequence_decoder.h"

#include <algorithm>
#include <cmath>

namespace sv::robust {
namespace {

// Each kind of space pays for how rare it is after a mark.
const double kElementGapPrior = std::log(kTextGapShares.element);
const double kCharacterGapPrior = std::log(kTextGapShares.character);
const double kWordGapPrior = std::log(kTextGapShares.word);
// Reading a run as noise costs this much beyond its own evidence.
constexpr double kNoiseRunCost = 3.0;
// A real mark holds at least this share of the evidence its length holds at the present
// level, give or take the spread (in log units); one far weaker is more likely a crash or a
// noise peak.
constexpr double kWeakestMark = 0.2;
constexpr double kEvidenceSpread = 0.5;
// A code that is no character: the hypothesis drops it and pays this much.
constexpr double kDropCost = 12.0;
// Reading a character as nothing costs this much beyond the evidence of its marks: the odds
// of noise keying a character against a character sent.
constexpr double kSilentCharacterCost = 1.5;
// A sender keys on or has stopped: the odds of a character against noise fall the longer
// nothing has been read since the last character, by kPauseOdds nats a word gap from
// kPauseFree word gaps on, by kMostPauseOdds at most, so that the noise peaks after a signal
// has ended or faded out are not read as a trail of E and T. A station that comes back keys
// marks that hold far more.
constexpr double kPauseFree = 2;
constexpr double kPauseOdds = 3;
constexpr double kMostPauseOdds = 12;
// A key-down run this many dashes long is no element: a carrier (a station tuning, a key left
// down) or noise that stepped up explains its evidence as well as any character does, so the
// reading of it as nothing does not pay that evidence.
constexpr double kLongestElementDashes = 3;
// A run read as split at its contrary stretch gains that stretch's evidence against the run,
// and this much more: the extra element and gap pay their own timing and odds, which reading
// the run whole does not, and the evidence of a stretch of the matched sum, made independent,
// leans towards its neighbours' key state. Found on the white-noise bench at 0 and -3 dB.
constexpr double kSplitOdds = 6.0;
// A stretch of a mark that holds this share of what a mark of its length holds at the present
// level is part of the mark, however the noise or a neighbour's beat dented it.
constexpr double kMostOfMarkInGap = 0.5;
// Hypotheses this far behind the best are dropped.
constexpr double kPruneBelow = 30.0;
// The best hypothesis writes out its oldest symbol once it holds this many undecided ones.
constexpr int kForceAt = 8;

double Fit(double frames, double centre, double spread) {
  const double z = (std::log(std::max(frames, 0.5)) - std::log(centre)) / spread;
  return -0.5 * z * z;
}

double WordGapFit(double frames, double centre, double spread) {
  return frames >= centre ? 0.0 : Fit(frames, centre, spread);
}

// How a mark with this evidence fits a real element of its length.
double StrengthFit(const KeyRun& run) {
  const double expected = kWeakestMark * run.markEvidence * run.frames();
  if (!run.mark || expected <= 0 || run.evidence >= expected) return 0;
  const double z = std::log(std::max(run.evidence, 1e-3) / expected) / kEvidenceSpread;
  return -0.5 * z * z;
}

bool SameSymbol(const DecodedSymbol& a, const DecodedSymbol& b) {
  return a.symbol == b.symbol && a.start == b.start;
}

}  // namespace

SequenceDecoder::SequenceDecoder(const MorseTrie& trie) : trie_(trie) {
  beam_.reserve(kBeam);
  candidates_.reserve(kBeam * 16);
  split_.reserve(kBeam * 8);
  splitNext_.reserve(kBeam * 8);
  closed_.reserve(8);
  opened_.reserve(8);
  order_.reserve(kBeam * 16);
  reset();
}

void SequenceDecoder::reset() {
  beam_.clear();
  beam_.push_back(Hypothesis{});
  decidedCount_ = 0;
}

void SequenceDecoder::write(const DecodedSymbol& s) {
  if (decidedCount_ < decided_.size()) decided_[decidedCount_++] = s;
}

int SequenceDecoder::firstDifference(const Hypothesis& a, const Hypothesis& b) {
  const int common = std::min(a.pending, b.pending);
  for (int i = 0; i < common; ++i)
    if (!SameSymbol(a.out[i], b.out[i])) return i;
  return common;
}

void SequenceDecoder::recordRival(Hypothesis& h, const Hypothesis& rival, double lead) {
  const int i = firstDifference(h, rival);
  if (i < h.pending) h.out[i].margin = std::min(h.out[i].margin, lead);
}

void SequenceDecoder::addSymbol(Hypothesis& h, int symbol, std::int64_t start, std::int64_t end) {
  h.afterWordGap = symbol == DecodedSymbol::kWordGap;
  if (h.pending == kPending) return;  // never reached: the beam is forced to decide sooner
  h.out[h.pending++] = {symbol, start, end};
}

void SequenceDecoder::closeMark(const Hypothesis& h, const ElementLengths& l) {
  for (const bool dash : {false, true}) {
    const int next = trie_.child(h.node, dash);
    if (next == MorseTrie::kNone) continue;
    Hypothesis c = h;
    c.node = next;
    const double fit = Fit(h.run, dash ? l.dash : l.dot, dash ? l.dashSpread : l.dotSpread);
    c.score += fit;
    c.characterScore += fit;
    if (h.node == MorseTrie::kRoot) c.charStart = h.runStart;
    c.charEnd = h.runStart + static_cast<std::int64_t>(h.run);
    closed_.push_back(c);
  }
}

void SequenceDecoder::closeSpace(const Hypothesis& h, const ElementLengths& l, bool wordOnly) {
  if (h.node == MorseTrie::kRoot) {
    closed_.push_back(h);
    return;
  }
  if (!wordOnly) {
    Hypothesis c = h;
    const double fit = Fit(h.run, l.elementGap, l.elementGapSpread) + kElementGapPrior;
    c.score += fit;
    c.characterScore += fit;
    closed_.push_back(c);
  }
  const int symbol = trie_.symbolAt(h.node);
  Hypothesis c = h;
  c.node = MorseTrie::kRoot;
  c.characterScore = 0;
  c.markEvidence = 0;
  if (symbol == MorseTrie::kNone) {
    c.score += Fit(h.run, l.characterGap, l.characterGapSpread) - kDropCost;
    closed_.push_back(c);
    return;
  }
  // The same runs as noise: no timing to fit and no character's odds, but marks that were
  // not marks.
  const std::int64_t now = h.runStart + static_cast<std::int64_t>(h.run);
  const std::int64_t quietSince = h.lastCharacterEnd >= 0 ? h.lastCharacterEnd : h.charEnd;
  Hypothesis silent = c;
  const double pause = h.lastCharacterEnd >= 0
                           ? static_cast<double>(h.charStart - h.lastCharacterEnd) / l.wordGap
                           : 0;
  const double pauseOdds = std::clamp(kPauseOdds * (pause - kPauseFree), 0.0, kMostPauseOdds);
  silent.score -= h.characterScore + h.markEvidence + kSilentCharacterCost - pauseOdds;
  endCharacter(silent, static_cast<double>(now - quietSince), quietSince, l, wordOnly);
  // How often the character comes in traffic counts at its own odds against the audio's.
  c.score += trie_.logPrior(symbol);
  addSymbol(c, symbol, h.charStart, h.charEnd);
  c.lastCharacterEnd = h.charEnd;
  endCharacter(c, h.run, h.charEnd, l, wordOnly);
}

void SequenceDecoder::endCharacter(Hypothesis c, double space, std::int64_t start,
                                   const ElementLengths& l, bool wordOnly) {
  if (!wordOnly) {
    Hypothesis character = c;
    character.score += Fit(space, l.characterGap, l.characterGapSpread) + kCharacterGapPrior;
    closed_.push_back(character);
  }
  c.score += WordGapFit(space, l.wordGap, l.characterGapSpread) + kWordGapPrior;
  // After nothing but noise since a word gap, the same pause goes on.
  if (!c.afterWordGap) {
    addSymbol(c, DecodedSymbol::kWordGap, start, start + static_cast<std::int64_t>(space));
  }
  closed_.push_back(c);
}

void SequenceDecoder::extend(const Hypothesis& h, const KeyRun& run, const ElementLengths& l,
                             bool asNoiseToo, std::vector<Hypothesis>& out) {
  const double frames = run.frames();
  if (h.inMark == run.mark) {  // the run goes on (the one before it was read as noise)
    Hypothesis c = h;
    c.run += frames;
    out.push_back(c);
    return;
  }
  // The new run is real: the run in progress ends here.
  closed_.clear();
  const double strength = StrengthFit(run);
  if (h.inMark)
    closeMark(h, l);
  else
    closeSpace(h, l, false);
  for (Hypothesis c : closed_) {
    c.inMark = run.mark;
    c.run = frames;
    c.runStart = run.start;
    c.score += strength;
    if (run.mark) {
      c.characterScore += strength;
      if (frames <= kLongestElementDashes * l.dash) c.markEvidence += run.evidence;
    }
    out.push_back(c);
  }
  // Or the new run is noise: a blip in a gap, or a drop-out inside a mark.
  const double shortest = run.mark ? l.dot : l.elementGap;
  if (asNoiseToo && frames < 0.7 * shortest && h.run > 0) {
    Hypothesis c = h;
    c.run += frames;
    c.score -= kNoiseRunCost + run.evidence;
    // Inside a character this is part of reading it as one.
    if (h.node != MorseTrie::kRoot || h.inMark) c.characterScore -= kNoiseRunCost + run.evidence;
    out.push_back(c);
  }
}

void SequenceDecoder::split(const KeyRun& run, const ElementLengths& l) {
  // The run read as three: itself, the stretch against it, itself again. Each part is read as a
  // real run, and the best of the readings after each are kept.
  const ContraryStretch& s = run.contrary;
  if (s.start <= run.start || s.end >= run.end || s.against + kSplitOdds < -kPruneBelow) return;
  const double markHolds = run.markEvidence * static_cast<double>(s.end - s.start);
  if (run.mark && markHolds > 0 && -s.against > kMostOfMarkInGap * markHolds) return;
  const KeyRun parts[] = {
      {run.mark, run.start, s.start, s.before, run.markEvidence},
      {!run.mark, s.start, s.end, std::max(0.0, s.against), run.markEvidence},
      {run.mark, s.end, run.end, s.after, run.markEvidence},
  };
  split_ = beam_;
  for (const KeyRun& part : parts) {
    splitNext_.clear();
    for (const Hypothesis& h : split_) extend(h, part, l, false, splitNext_);
    const auto kept = splitNext_.begin() + std::min<std::ptrdiff_t>(kBeam, splitNext_.size());
    std::partial_sort(splitNext_.begin(), kept, splitNext_.end(),
                      [](const Hypothesis& a, const Hypothesis& b) { return a.score > b.score; });
    splitNext_.erase(kept, splitNext_.end());
    std::swap(split_, splitNext_);
  }
  for (Hypothesis& h : split_) {
    h.score += s.against + kSplitOdds;
    candidates_.push_back(h);
  }
}

void SequenceDecoder::push(const KeyRun& run, const ElementLengths& l) {
  candidates_.clear();
  for (const Hypothesis& h : beam_) extend(h, run, l, true, candidates_);
  split(run, l);
  select();
  commitAgreed();
}

void SequenceDecoder::endWord(const KeyRun& run, const ElementLengths& l) {
  candidates_.clear();
  for (const Hypothesis& h : beam_) {
    closed_.clear();
    if (h.inMark)
      closeMark(h, l);
    else
      closed_.push_back(h);
    opened_ = closed_;
    for (Hypothesis c : opened_) {
      if (h.inMark) {
        c.inMark = false;
        c.run = run.frames();
        c.runStart = run.start;
      } else {
        c.run += run.frames();
      }
      closed_.clear();
      closeSpace(c, l, true);  // the space ends the word: a word gap only
      candidates_.insert(candidates_.end(), closed_.begin(), closed_.end());
    }
  }
  if (candidates_.empty()) {
    reset();
    return;
  }
  const auto best =
      std::max_element(candidates_.begin(), candidates_.end(),
                       [](const Hypothesis& a, const Hypothesis& b) { return a.score < b.score; });
  for (const Hypothesis& c : candidates_)
    if (&c != &*best) recordRival(*best, c, best->score - c.score);
  for (int i = 0; i < best->pending; ++i) write(best->out[i]);
  Hypothesis fresh;  // in the gap, which goes on
  fresh.run = run.frames();
  fresh.runStart = run.start;
  fresh.lastCharacterEnd = best->lastCharacterEnd;
  fresh.afterWordGap = best->afterWordGap || best->lastCharacterEnd >= 0;
  beam_.clear();
  beam_.push_back(fresh);
}

void SequenceDecoder::select() {
  if (candidates_.empty()) {  // every reading failed: start over at the next character
    beam_.clear();
    beam_.push_back(Hypothesis{});
    return;
  }
  order_.clear();
  for (int i = 0; i < static_cast<int>(candidates_.size()); ++i) order_.push_back(i);
  std::sort(order_.begin(), order_.end(),
            [this](int a, int b) { return candidates_[a].score > candidates_[b].score; });
  const double top = candidates_[order_[0]].score;
  beam_.clear();
  for (int i : order_) {
    const Hypothesis& c = candidates_[i];
    if (c.score < top - kPruneBelow || static_cast<int>(beam_.size()) == kBeam) break;
    // Two readings that agree on everything the future depends on: only the better counts.
    const auto same = std::find_if(beam_.begin(), beam_.end(), [&c](const Hypothesis& b) {
      return b.node == c.node && b.inMark == c.inMark && std::abs(b.run - c.run) < 0.5;
    });
    if (same != beam_.end()) {
      recordRival(*same, c, top - c.score + same->score);
      continue;
    }
    beam_.push_back(c);
    beam_.back().score -= top;
  }
}

void SequenceDecoder::commitAgreed() {
  for (;;) {
    const Hypothesis& best = beam_.front();
    if (best.pending == 0) return;
    const DecodedSymbol first = best.out[0];
    const bool agreed = std::all_of(beam_.begin(), beam_.end(), [&first](const Hypothesis& h) {
      return h.pending > 0 && SameSymbol(h.out[0], first);
    });
    if (!agreed && best.pending < kForceAt) return;
    // Every reading kept is a rival of the best: one that reads another symbol here directly,
    // one that agrees through the rivals merged into it. Scores are relative to the best's 0.
    DecodedSymbol written = first;
    for (const Hypothesis& h : beam_) {
      const bool same = h.pending > 0 && SameSymbol(h.out[0], first);
      const double lead = -h.score + (same ? h.out[0].margin : 0.0);
      if (&h != &best) written.margin = std::min(written.margin, lead);
    }
    if (!agreed)
      std::erase_if(beam_, [&first](const Hypothesis& h) {
        return h.pending == 0 || !SameSymbol(h.out[0], first);
      });
    write(written);
    for (Hypothesis& h : beam_) {
      std::copy(h.out.begin() + 1, h.out.begin() + h.pending, h.out.begin());
      --h.pending;
    }
  }
}

}  // namespace sv::robust
