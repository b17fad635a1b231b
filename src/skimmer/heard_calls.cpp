#include "skimmer/heard_calls.h"

#include <algorithm>
#include <array>

#include "robust_cw/morse_trie.h"
#include "skimmer/call_sign.h"

namespace sv::skimmer {
namespace {

// A CQ this many words before the DE is still the same call for stations.
constexpr std::size_t kCqReach = 6;

// One character changed, added or dropped turns a into b.
bool OneEditApart(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1 || a == b) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  const std::size_t skipA = a.size() == b.size() ? 1 : 0;
  return a.substr(std::min(a.size(), i + skipA)) == b.substr(i + 1);
}

// The code of each single-character symbol, from the decoder's Morse tree; empty: none.
struct Codes {
  std::array<std::string_view, 128> of{};
  Codes() {
    const robust::MorseTrie trie;
    for (int symbol = 0; symbol < trie.symbolCount(); ++symbol) {
      const std::string_view text = trie.text(symbol);
      if (text.size() == 1 && static_cast<unsigned char>(text[0]) < of.size())
        of[static_cast<unsigned char>(text[0])] = trie.code(symbol);
    }
  }
};

const Codes& CodeTable() {
  static const Codes codes;
  return codes;
}

// The dots and dashes of a word one after the other, its letter gaps left out; false when a
// character has no code or the word's run is longer than `run`.
bool Keying(std::string_view word, std::array<char, 128>& run, std::size_t& length) {
  const Codes& codes = CodeTable();
  length = 0;
  for (const char c : word) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= codes.of.size() || codes.of[u].empty()) return false;
    if (length + codes.of[u].size() > run.size()) return false;
    std::copy(codes.of[u].begin(), codes.of[u].end(),
              run.begin() + static_cast<std::ptrdiff_t>(length));
    length += codes.of[u].size();
  }
  return true;
}

// Two different words keyed alike but for where a letter gap fell: HA8TKS read as HET8TKS
// (.- taken for . and -).
bool KeyedAlike(std::string_view a, std::string_view b) {
  if (a == b) return false;
  std::array<char, 128> runA, runB;
  std::size_t lengthA = 0, lengthB = 0;
  return Keying(a, runA, lengthA) && Keying(b, runB, lengthB) && lengthA == lengthB &&
         std::equal(runA.begin(), runA.begin() + static_cast<std::ptrdiff_t>(lengthA),
                    runB.begin());
}

}  // namespace

HeardCalls::HeardCalls() { CodeTable(); }

std::string_view ContextName(CallContext context) {
  switch (context) {
    case CallContext::AfterDe:
      return "DE";
    case CallContext::CqDe:
      return "CQ";
    case CallContext::Contest:
      return "TEST";
    case CallContext::SentTwice:
      return "twice";
  }
  return "";
}

bool Word::add(std::string_view text) {
  if (spoilt_ || length_ + text.size() > kLongestWord) {
    spoilt_ = true;
    return false;
  }
  std::copy(text.begin(), text.end(), chars_.begin() + static_cast<std::ptrdiff_t>(length_));
  length_ += text.size();
  return true;
}

void HeardCalls::reset() {
  word_.clear();
  least_ = kNoCharacter;
  recentPos_ = recentCount_ = 0;
}

void HeardCalls::character(std::string_view text, double margin) {
  word_.add(text);
  least_ = std::min(least_, margin);
}

std::size_t HeardCalls::timesRead(std::string_view word) const {
  std::size_t times = 0;
  for (std::size_t i = 0; i < recentCount_; ++i)
    times += !recent_[i].spoilt() && recent_[i].text() == word;
  return times;
}

bool HeardCalls::misreadOfAnother(std::string_view word, std::size_t times) const {
  for (std::size_t i = 0; i < recentCount_; ++i) {
    const Word& other = recent_[i];
    if (!other.spoilt() && (OneEditApart(word, other.text()) || KeyedAlike(word, other.text())) &&
        timesRead(other.text()) > times)
      return true;
  }
  return false;
}

bool HeardCalls::cqBeforeDe() const {
  // recent_ newest first from recentPos_ - 1; the newest is the DE itself.
  for (std::size_t back = 2; back <= std::min(recentCount_, kCqReach + 1); ++back) {
    const Word& w = recent_[(recentPos_ + kRecentWords - back) % kRecentWords];
    if (w.text() == "CQ" || w.text() == "QRZ") return true;
  }
  return false;
}

std::optional<HeardCall> HeardCalls::endWord() {
  if (word_.empty()) return std::nullopt;
  std::optional<HeardCall> heard;
  const std::string_view text = word_.text();
  const std::size_t before = timesRead(text);
  const bool sure = least_ >= kSureMargin && (least_ >= kClearMargin || before > 0);
  if ((sure || before + 1 >= kTimesHeard) && !word_.spoilt() && IsCallSign(text) &&
      !misreadOfAnother(text, before + 1)) {
    const std::string_view last =
        recentCount_ > 0 ? recent_[(recentPos_ + kRecentWords - 1) % kRecentWords].text() : "";
    std::optional<CallContext> context;
    if (last == "DE")
      context = cqBeforeDe() ? CallContext::CqDe : CallContext::AfterDe;
    else if (last == "TEST")
      context = CallContext::Contest;
    else if (before > 0)
      context = CallContext::SentTwice;
    if (context) heard = HeardCall{word_, *context};
  }
  recent_[recentPos_] = word_;
  recentPos_ = (recentPos_ + 1) % kRecentWords;
  recentCount_ = std::min(recentCount_ + 1, kRecentWords);
  word_.clear();
  least_ = kNoCharacter;
  return heard;
}

}  // namespace sv::skimmer
