// Reads characters from key-down and key-up runs by a beam search over the Morse code tree.
// Each hypothesis is one reading of the runs so far: which marks were dots and dashes, which
// spaces ended characters or words, and which short runs were only noise (a blip in a gap, a
// drop-out inside a dash). It is scored by how well the durations fit the element lengths, by
// the soft evidence of the runs it calls noise, and by how common the characters it reads are.
// A run may also be read as split where the stretch inside it speaks most against it (a gap
// filled in by the noise, a dot too weak to key the segmenter), for that stretch's evidence.
// A code that is no character ends the hypothesis that reads it. Each character can also be
// read as nothing: noise that happened to key, whose marks then pay their own evidence of
// being marks instead of the character's timing and odds; where the audio holds too little
// for a character, that reading wins and nothing is written. What all the surviving
// hypotheses agree on is written out.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "robust_cw/contrary_stretch.h"
#include "robust_cw/morse_trie.h"
#include "robust_cw/timing_model.h"

namespace sv::robust {

// One key-down or key-up run, in frames. `evidence`: how sure the detector is of it, in
// log-likelihood units (the sum of its frames' log-likelihood ratios, made independent).
// `markEvidence`: what a mark of this length holds at the present signal level, per frame;
// zero while unknown. `contrary`: the stretch inside it that speaks most against it.
struct KeyRun {
  bool mark = false;
  std::int64_t start = 0;
  std::int64_t end = 0;
  double evidence = 0;
  double markEvidence = 0;
  ContraryStretch contrary{};
  double frames() const { return static_cast<double>(end - start); }
};

struct DecodedSymbol {
  static constexpr int kWordGap = -1;
  // The margin of a symbol that no surviving reading disputed when it was written.
  static constexpr double kUndisputed = 30;
  int symbol = kWordGap;  // a MorseTrie symbol, or kWordGap
  std::int64_t start = 0;
  std::int64_t end = 0;
  // How much better the reading that wrote it scored than the best reading kept that differs
  // from it here, in log-likelihood units (natural log); at most kUndisputed.
  double margin = kUndisputed;
};

class SequenceDecoder {
 public:
  explicit SequenceDecoder(const MorseTrie& trie);

  void push(const KeyRun& run, const ElementLengths& lengths);
  // The key has been up long enough for a word gap: every hypothesis ends its word here and the
  // best one is written out whole. `run` is the key-up run so far.
  void endWord(const KeyRun& run, const ElementLengths& lengths);
  void reset();

  // Symbols written out since the last take(), oldest first.
  std::span<const DecodedSymbol> decided() const { return {decided_.data(), decidedCount_}; }
  void take() { decidedCount_ = 0; }

 private:
  static constexpr int kBeam = 24;
  static constexpr int kPending = 12;

  struct Hypothesis {
    double score = 0;
    int node = MorseTrie::kRoot;
    bool inMark = false;
    double run = 0;  // frames of the run in progress
    std::int64_t runStart = 0;
    std::int64_t charStart = 0;
    std::int64_t charEnd = 0;
    int pending = 0;
    std::array<DecodedSymbol, kPending> out{};  // their margins: against rivals merged in
    // Of the character in progress: the score its reading as one has gained (timing, the
    // strength of its marks, the noise inside it) and the evidence of its marks.
    double characterScore = 0;
    double markEvidence = 0;
    std::int64_t lastCharacterEnd = -1;  // of the last one read as a character; -1: none yet
    bool afterWordGap = false;           // a word gap is the last thing read
  };
  // Where two readings first differ in their undecided symbols.
  static int firstDifference(const Hypothesis& a, const Hypothesis& b);
  // `rival` scored `lead` less than `h` and differs from it: the symbol where they part is that
  // much less sure.
  static void recordRival(Hypothesis& h, const Hypothesis& rival, double lead);

  // The readings of `h` with `run` after it go to `out`; `asNoiseToo`: a short run may be
  // noise.
  void extend(const Hypothesis& h, const KeyRun& run, const ElementLengths& l, bool asNoiseToo,
              std::vector<Hypothesis>& out);
  // Adds the readings of the beam with the run split at its contrary stretch.
  void split(const KeyRun& run, const ElementLengths& l);
  void closeMark(const Hypothesis& h, const ElementLengths& l);
  // wordOnly: the space is known to end the word.
  void closeSpace(const Hypothesis& h, const ElementLengths& l, bool wordOnly);
  // The space after a character ends it or the word; `space` frames long from `start`. After
  // what was read as nothing the space runs on from the last character read.
  void endCharacter(Hypothesis c, double space, std::int64_t start, const ElementLengths& l,
                    bool wordOnly);
  void addSymbol(Hypothesis& h, int symbol, std::int64_t start, std::int64_t end);
  void select();
  void commitAgreed();
  void write(const DecodedSymbol& s);

  const MorseTrie& trie_;
  std::vector<Hypothesis> beam_, candidates_, closed_, opened_, split_, splitNext_;
  std::vector<int> order_;
  std::array<DecodedSymbol, 64> decided_{};
  std::size_t decidedCount_ = 0;
};

}  // namespace sv::robust
