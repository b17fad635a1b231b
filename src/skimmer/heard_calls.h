// Which call signs one channel's text has been heard to send. A call read once, without
// context, with a character the sequence decoder was unsure of, is the busted call skimmer users
// complain of most; so a call counts only when every character of it was read with a clear
// margin over its rival readings (or the call was read alike three times), and it stands where
// a station sends its own call: after DE (with a CQ before it or not), after TEST in a contest
// call, or sent twice.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace sv::skimmer {

enum class CallContext { AfterDe, CqDe, Contest, SentTwice };

std::string_view ContextName(CallContext context);

// A word of up to kLongestWord characters, kept without allocating.
class Word {
 public:
  static constexpr std::size_t kLongestWord = 15;
  bool add(std::string_view text);  // false, and the word spoilt, when it would be too long
  void clear() { length_ = 0, spoilt_ = false; }
  bool empty() const { return length_ == 0 && !spoilt_; }
  bool spoilt() const { return spoilt_; }
  std::string_view text() const { return {chars_.data(), length_}; }

 private:
  std::array<char, kLongestWord> chars_{};
  std::size_t length_ = 0;
  bool spoilt_ = false;
};

struct HeardCall {
  Word call;
  CallContext context = CallContext::AfterDe;
};

class HeardCalls {
 public:
  // The margin (DecodedSymbol::margin) every character of a call needs: a clean signal's
  // characters lead their rivals by 6 to 12, a weak one's right ones by 2 to 8 and its wrong
  // ones mostly by less than 4; the context does the rest.
  static constexpr double kSureMargin = 3;
  // A call read once, in context, with a character below this margin is heard only when the
  // same call was read just before: most busted calls are read this way, a character read
  // wrong with a margin of 3 to 4, once, while a station sends its call at least twice.
  static constexpr double kClearMargin = 4;
  // A call read this many times alike among the recent words is heard whatever its margins: a
  // weak signal's short characters (T, M) lead their rivals by little, but noise does not read
  // the same wrong call again and again.
  static constexpr std::size_t kTimesHeard = 3;

  HeardCalls();

  void character(std::string_view text, double margin);
  // The word in progress has ended; the call heard in it, if it is one.
  std::optional<HeardCall> endWord();
  void reset();

 private:
  static constexpr std::size_t kRecentWords = 32;
  // How often the word stands among the recent words.
  std::size_t timesRead(std::string_view word) const;
  // A word one character from another read more often among the recent words is that word
  // misread: under fading a station's call comes out now and then with a dot lost or gained
  // (RA9SC as NA9SC, UA3AB as VA3AB), in context, and sometimes more than once. So is a word
  // keyed alike but for where a letter gap fell (HA8TKS as HET8TKS).
  bool misreadOfAnother(std::string_view word, std::size_t times) const;
  bool cqBeforeDe() const;

  Word word_;
  double least_ = kNoCharacter;  // the least margin of the word's characters
  static constexpr double kNoCharacter = 1e9;
  std::array<Word, kRecentWords> recent_{};  // newest at recentPos_ - 1
  std::size_t recentPos_ = 0;
  std::size_t recentCount_ = 0;
};

}  // namespace sv::skimmer
