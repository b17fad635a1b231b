#include "core/numbers.h"

#include <locale.h>
#include <stdlib.h>

#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>

namespace sv {

namespace {

template <typename Char>
std::optional<double> ParseLeading(std::basic_string_view<Char> text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string number;
  if (i < n && (text[i] == '+' || text[i] == '-')) number += static_cast<char>(text[i++]);
  bool digits = false;
  while (i < n && text[i] >= '0' && text[i] <= '9') {
    number += static_cast<char>(text[i++]);
    digits = true;
  }
  if (i < n && text[i] == '.') {
    number += '.';
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
      number += static_cast<char>(text[i++]);
      digits = true;
    }
  }
  if (!digits) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < n && (text[j] == '+' || text[j] == '-')) exponent += static_cast<char>(text[j++]);
    bool expDigits = false;
    while (j < n && text[j] >= '0' && text[j] <= '9') {
      exponent += static_cast<char>(text[j++]);
      expDigits = true;
    }
    if (expDigits) number += exponent;
  }
  // The C locale's decimal point, whatever locale the desktop gave the process.
  static const locale_t kCLocale = ::newlocale(LC_ALL_MASK, "C", nullptr);
  return ::strtod_l(number.c_str(), nullptr, kCLocale);
}

template <typename Char>
double FiniteLeading(std::basic_string_view<Char> text) {
  const double value = ParseLeading(text).value_or(0.0);
  return std::isfinite(value) ? value : 0.0;
}

template <typename Int>
std::optional<Int> RoundInto(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double r = RoundHalfEven(value);
  if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
      r > static_cast<double>(std::numeric_limits<Int>::max()))
    return std::nullopt;
  return static_cast<Int>(r);
}

std::string TrimmedGeneral(double value, int digits) {
  if (value == 0.0) return "0";  // also turns -0 into "0"
  char buffer[64];
  // A whole number of at most `digits` digits reads the same in the general format; the axis
  // labels and the tuning value are such numbers and are rewritten whenever the centre tracking
  // retunes, up to once per block, so they skip the formatter.
  double limit = 1;
  for (int i = 0; i < digits; ++i) limit *= 10;
  if (std::fabs(value) < limit && value == std::trunc(value)) {
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value)).ptr;
    return std::string(buffer, end);
  }
  // to_chars, unlike printf, ignores the process locale: a decimal comma in a settings file would
  // split its field in two.
  std::string text(
      buffer,
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits).ptr);
  if (text.find('e') == std::string::npos) return text;
  // Exponent form only for very large or small values; write them out in full instead.
  char wide[400];  // the largest double has 309 digits
  text.assign(wide,
              std::to_chars(wide, wide + sizeof wide, value, std::chars_format::fixed, 7).ptr);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

double LeadingNumber(std::string_view text) {
  return FiniteLeading(text);
}
double LeadingNumber(std::u16string_view text) {
  return FiniteLeading(text);
}
std::optional<double> ParseLeadingNumber(std::string_view text) {
  return ParseLeading(text);
}

double RoundHalfEven(double value) {
  // nearbyint rounds in the current mode, which is round-to-nearest-even unless someone changed it.
  if (std::fegetround() != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  return std::nearbyint(value);
}

std::optional<int16_t> RoundToInt16(double value) {
  return RoundInto<int16_t>(value);
}
std::optional<int32_t> RoundToInt32(double value) {
  return RoundInto<int32_t>(value);
}

std::string NumberText(double value) {
  return TrimmedGeneral(value, 15);
}
std::string SingleText(float value) {
  return TrimmedGeneral(value, 7);
}

std::string FileNumberText(float value) {
  const std::string text = SingleText(value);
  return (text.front() == '-' ? "" : " ") + text + " ";
}

}  // namespace sv
