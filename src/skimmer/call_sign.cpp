/*
 * Judges by its characters alone whether a word has the shape of an amateur call sign. IsCallSign
 * cuts the word at its slashes and gives each piece to a test for a base call, a country prefix or
 * a portable form. Nothing is kept between calls, and lower-case letters fail the tests, so words
 * must come in upper case.
 */
#include "skimmer/call_sign.h"

#include <algorithm>
#include <array>

namespace sv::skimmer {
namespace {

bool IsLetter(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The ITU series an amateur prefix starts with: no Q (the Q-codes), no 0 or 1, and a digit only
// with a letter after it.
bool StartsAsPrefix(std::string_view s) {
  if (s.empty()) return false;
  if (IsLetter(s[0])) return s[0] != 'Q';
  // The length is tested before s[1] is read, so a lone digit fails.
  return s[0] >= '2' && s[0] <= '9' && s.size() > 1 && IsLetter(s[1]);
}

bool IsBaseCall(std::string_view s) {
  std::size_t end = s.size();
  // Scanned from the end, because a prefix may itself start with a digit: 3DA0RU splits into RU, 0
  // and 3DA, while 5NN leaves an empty prefix and fails.
  std::size_t suffix = end;
  while (suffix > 0 && IsLetter(s[suffix - 1])) --suffix;
  std::size_t digits = suffix;
  while (digits > 0 && IsDigit(s[digits - 1])) --digits;
  const std::size_t suffixLength = end - suffix, digitCount = suffix - digits,
                    prefixLength = digits;
  if (suffixLength < 1 || suffixLength > 4 || digitCount < 1 || digitCount > 3) return false;
  if (prefixLength < 1 || prefixLength > 3) return false;
  const std::string_view prefix = s.substr(0, prefixLength);
  return StartsAsPrefix(prefix) &&
         std::all_of(prefix.begin() + 1, prefix.end(), [](char c) { return IsLetter(c); });
}

// The country prefix of EA8/DL1ABC or VP2E/K1ABC: a prefix with its area digit, if any.
bool IsCountryPrefix(std::string_view s) {
  return s.size() <= 4 && StartsAsPrefix(s) &&
         std::all_of(s.begin(), s.end(), [](char c) { return IsLetter(c) || IsDigit(c); });
}

bool IsPortableForm(std::string_view s) {
  constexpr std::array<std::string_view, 7> kForms{"P", "M", "MM", "AM", "A", "QRP", "QRPP"};
  return (s.size() == 1 && IsDigit(s[0])) ||
         std::find(kForms.begin(), kForms.end(), s) != kForms.end();
}

}  // namespace

bool IsCallSign(std::string_view word) {
  const std::size_t first = word.find('/');
  if (first == std::string_view::npos) return IsBaseCall(word);
  const std::size_t second = word.find('/', first + 1);
  if (second != std::string_view::npos) {  // EA8/DL1ABC/P
    return word.find('/', second + 1) == std::string_view::npos &&
           IsCountryPrefix(word.substr(0, first)) &&
           IsBaseCall(word.substr(first + 1, second - first - 1)) &&
           IsPortableForm(word.substr(second + 1));
  }
  const std::string_view before = word.substr(0, first), after = word.substr(first + 1);
  if (IsBaseCall(before) && IsPortableForm(after)) return true;
  // EA8/DL1ABC gets here because EA8 has no suffix letters and so is no base call.
  return IsCountryPrefix(before) && IsBaseCall(after);
}

}  // namespace sv::skimmer
