#include "cw/word_handler.h"

#include <fstream>
#include <string_view>

#include "cw/pane_writer.h"

namespace sv {

namespace {

// The split and the repairs carry at most this many characters past the cut.
constexpr size_t kTailLimit = 255;

bool IsPunctuation(char c) {
  return c == '.' || c == '?' || c == ',' || c == '/';
}

}  // namespace

WordHandler::WordHandler(Clock& clock, TextPane& pane, const MainForm& form, KeyState& key,
                         const SpeedState& speed, WordState& words)
    : clock_(clock), pane_(pane), form_(form), key_(key), speed_(speed), words_(words) {}

void WordHandler::HandleWordEnd() {
  WordState& w = words_;
  bool separator = false;

  if (form_.SeperateCB.checked()) separator = SplitOffWords();

  // Word end test: a word gap of silence, or a word recognised by "Seperate".
  const std::u16string text = pane_.text();
  const double now = static_cast<double>(clock_.tickCount());
  const double gapMs = form_.VScroll2.value() * 0.1 * speed_.DotMs;
  const bool wordEnds =
      text.empty() || ((key_.EdgeTime + gapMs <= now || separator) && text.back() != u' ');
  if (!wordEnds) return;

  AppendToPane(pane_, separator ? "_" : " ", kPaneGrey);

  FollowDictionary();
  std::string punctuation;
  if (form_.CompoundCB.checked()) {
    CheckStuff();
    if (!w.CurrentWord.empty() && IsPunctuation(w.CurrentWord.back())) {
      punctuation = w.CurrentWord.back();
      w.CurrentWord.pop_back();
    }
    JoinFragments(punctuation.size());
  } else {
    // Without "Gather" the history collects into the word untested, and the pane stays as is.
    w.CurrentWord = w.PrevWord2 + w.PrevWord1 + w.CurrentWord;
    w.PrevWord1.clear();
    w.PrevWord2.clear();
  }
  JoinTwoFragments(punctuation.size());

  w.PrevWord1 += punctuation;
  w.PrevWord2 = w.PrevWord1;
  w.PrevWord1 = w.CurrentWord;
  w.CurrentWord.clear();
  // No centre tracking in a pass that ended a word.
  key_.PeakFound = false;
}

bool WordHandler::SplitOffWords() {
  WordState& w = words_;
  const size_t length = w.CurrentWord.size();
  if (length > 2) FollowDictionary();  // shorter words are neither tested nor split
  if ((length > 2 && InDictionary(w.CurrentWord)) || w.CurrentWord == "A") return true;

  // Look for a dictionary word of 2 or more letters at the end of a run-together word, shortest
  // first; what comes before it becomes a finished fragment.
  for (size_t k = length; k >= 2; --k) {
    if (k > w.CurrentWord.size()) continue;  // shortened by an earlier split: nothing on the right
    const std::string left = w.CurrentWord.substr(0, k);
    const std::string right = w.CurrentWord.substr(k, kTailLimit);
    if (right.size() < 2 || !InDictionary(right)) continue;
    w.PrevWord3 = w.PrevWord2;
    w.PrevWord2 = w.PrevWord1;
    w.PrevWord1 = left;
    w.CurrentWord = right;
    ReplaceInPane(pane_, PaneLength(pane_) - static_cast<int>(right.size()), 0, "_", kPaneGrey);
  }
  return false;
}

void WordHandler::JoinFragments(size_t punctuationLength) {
  WordState& w = words_;
  if (!w.PrevWord3.empty() && !w.PrevWord2.empty() && !w.PrevWord1.empty() &&
      InDictionary(w.PrevWord3 + w.PrevWord2 + w.PrevWord1 + w.CurrentWord)) {
    DeleteSeparators(3, punctuationLength);
    w.CurrentWord = w.PrevWord3 + w.PrevWord2 + w.PrevWord1 + w.CurrentWord;
    w.PrevWord1.clear();
    w.PrevWord2.clear();
    w.PrevWord3.clear();
  }
  if (!w.PrevWord2.empty() && !w.PrevWord1.empty() &&
      InDictionary(w.PrevWord2 + w.PrevWord1 + w.CurrentWord)) {
    DeleteSeparators(2, punctuationLength);
    w.CurrentWord = w.PrevWord2 + w.PrevWord1 + w.CurrentWord;
    w.PrevWord1.clear();
    w.PrevWord2.clear();
  }
}

void WordHandler::JoinTwoFragments(size_t punctuationLength) {
  WordState& w = words_;
  // The joined text need only begin an entry: the rest of the word may still be on its way.
  if (!w.PrevWord1.empty() && BeginsDictionaryEntry(w.PrevWord1 + w.CurrentWord) &&
      !InDictionary(w.PrevWord1) && !InDictionary(w.CurrentWord)) {
    DeleteSeparators(1, punctuationLength);
    w.CurrentWord = w.PrevWord1 + w.CurrentWord;
    w.PrevWord1 = w.PrevWord2;
  }
}

void WordHandler::DeleteSeparators(int count, size_t punctuationLength) {
  const WordState& w = words_;
  // The pane ends with the fragments, each followed by its separator, then the current word
  // (with its punctuation) and the separator just written.
  int back = static_cast<int>(w.CurrentWord.size() + punctuationLength) + 2;
  DeleteInPane(pane_, PaneLength(pane_) - back, 1);
  if (count < 2) return;
  back += static_cast<int>(w.PrevWord1.size());
  DeleteInPane(pane_, PaneLength(pane_) - back, 1);
  if (count < 3) return;
  back += static_cast<int>(w.PrevWord2.size());
  DeleteInPane(pane_, PaneLength(pane_) - back, 1);
}

void WordHandler::CheckStuff() {
  // A T and an H sent without a gap read as "-...." (6).
  if (!Repair("6E", "THE")) return;
  Repair("6I", "THI");
}

bool WordHandler::Repair(const std::string& misread, const std::string& meant) {
  std::string& word = words_.CurrentWord;
  const size_t at = word.find(misread);
  if (at == std::string::npos) return true;
  word = word.substr(0, at) + meant + word.substr(at + misread.size(), kTailLimit);

  const size_t inPane = pane_.text().find(PaneText(misread));
  // The operator may have edited the pair away; then the repair of the pane stops here.
  if (inPane == std::u16string::npos) return false;
  return ReplaceInPane(pane_, static_cast<int>(inPane), static_cast<int>(misread.size()), meant,
                       kPaneGrey);
}

std::string ReadDictionary(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  if (!file) return line;
  // Read in blocks up to the first line break: the rest of the file is never used.
  char block[65536];
  while (file.read(block, sizeof block) || file.gcount() > 0) {
    const std::string_view chunk(block, static_cast<size_t>(file.gcount()));
    const size_t end = chunk.find_first_of("\r\n");
    line.append(chunk.substr(0, end));
    if (end != std::string_view::npos) break;
  }
  for (char& c : line) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return line;
}

}  // namespace sv
