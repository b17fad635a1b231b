// Number and text conversions the window relies on, in one place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sv {

// The value of the number a text begins with (leading blanks skipped, optional sign, digits, one
// decimal point, an exponent only when digits follow it); 0 when the text has none or the number
// is too large for a double.
double LeadingNumber(std::string_view text);
double LeadingNumber(std::u16string_view text);
// The same number, but nullopt when the text has none, and an infinity when it is too large for a
// double, so that a reader can tell a missing number and an overflow from a real 0.
std::optional<double> ParseLeadingNumber(std::string_view text);

// Nearest integer, halves to even.
double RoundHalfEven(double value);

// Rounded (halves to even) into a signed 16/32-bit integer; nullopt when it does not fit or is not
// a number.
std::optional<int16_t> RoundToInt16(double value);
std::optional<int32_t> RoundToInt32(double value);

// Shortest decimal text of a value, minus sign when negative, no blanks: "-10", "2.5", "537.5".
std::string NumberText(double value);
// The same for a single-precision value (at most 7 significant digits).
std::string SingleText(float value);

// Number form of the settings and notes files: one leading blank when not negative, one
// trailing blank (" 10 ", "-20 ", " 9.75 ").
std::string FileNumberText(float value);

}  // namespace sv
