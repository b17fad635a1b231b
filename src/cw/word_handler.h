// Word handling after every character end: word separators, "Seperate" splits, "Gather" joins.
#pragma once

#include <string>

#include "core/main_form.h"
#include "core/ports.h"
#include "cw/decoder_state.h"
#include "cw/dictionary_index.h"

namespace sv {

class WordHandler {
 public:
  // Reads form.VScroll2 (word gap), form.SeperateCB and form.CompoundCB.
  WordHandler(Clock& clock, TextPane& pane, const MainForm& form, KeyState& key,
              const SpeedState& speed, WordState& words);
  // The word handling step, run right after the character-end call of DECode.
  void HandleWordEnd();
  // Repairs "6E" -> "THE" and "6I" -> "THI" in the current word and the pane.
  void CheckStuff();

 private:
  // Dictionary tests against the index, brought up to date with DictText by FollowDictionary
  // before a round of tests.
  void FollowDictionary() { dictionary_.Follow(words_.DictText); }
  bool InDictionary(const std::string& word) const { return dictionary_.Contains(word); }
  bool BeginsDictionaryEntry(const std::string& start) const {
    return dictionary_.HasEntryBeginningWith(start);
  }
  // "Seperate": true when the current word is itself a word; otherwise splits dictionary words
  // off its end, marking each split with "_".
  bool SplitOffWords();
  // "Gather": four- and three-fragment joins, then the two-fragment join.
  void JoinFragments(size_t punctuationLength);
  void JoinTwoFragments(size_t punctuationLength);
  // Deletes the separators in front of the current word, PrevWord1 and PrevWord2 (the first
  // `count` of them).
  void DeleteSeparators(int count, size_t punctuationLength);
  // Replaces the first `misread` in the current word and in the pane; false when the pane no
  // longer holds it.
  bool Repair(const std::string& misread, const std::string& meant);

  Clock& clock_;
  TextPane& pane_;
  const MainForm& form_;
  KeyState& key_;
  const SpeedState& speed_;
  WordState& words_;
  DictionaryIndex dictionary_;
};

// The dictionary text: the first line of the file, upper case; empty when the file cannot be read.
std::string ReadDictionary(const std::string& path);

}  // namespace sv
