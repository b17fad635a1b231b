/*
 * Fixes how numbers are read from text, rounded and written back. Reading takes the number at the
 * start of a text, rounding sends halves to the even neighbour and reports overflow through an
 * empty optional, and writing has a plain form and a padded file form. The last test repeats key
 * cases under a decimal-comma locale, since settings and files must not depend on the desktop's
 * language.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "unit/comma_locale.h"

namespace sv {
namespace {

TEST(LeadingNumber, ReadsTheNumberATextBeginsWith) {
  // Leading blanks are skipped and reading stops at the first character that does not fit: "1e"
  // gives 1 because the exponent has no digits, "1,5" gives 1, and an opening quote leaves no
  // number at all.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},          {"abc", 0},        {"3000", 3000},   {"  460", 460},
      {"-20 ", -20},    {"12.5kHz", 12.5}, {"5dB", 5},       {"1e3", 1000},
      {"1e", 1},        {".5", 0.5},       {"-", 0},         {"+7", 7},
      {"537.5", 537.5}, {"1,5", 1},        {"\"48000\"", 0}, {"9.75 ", 9.75},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << c.text;
  // The same rule for UTF-16 text.
  EXPECT_DOUBLE_EQ(LeadingNumber(u" 44100 Hz"), 44100);
  EXPECT_DOUBLE_EQ(LeadingNumber("1e999"), 0);  // too large for a double
}

TEST(LeadingNumber, ParsedTellsNoNumberAndOverflowFromZero) {
  EXPECT_FALSE(ParseLeadingNumber("").has_value());
  EXPECT_FALSE(ParseLeadingNumber("True").has_value());
  // Sign, point and exponent without a single digit are not a number.
  EXPECT_FALSE(ParseLeadingNumber(" -.e5").has_value());
  EXPECT_EQ(ParseLeadingNumber(" 0 "), 0.0);
  EXPECT_EQ(ParseLeadingNumber("-20 "), -20.0);
  EXPECT_EQ(ParseLeadingNumber(" 1234.5 "), 1234.5);
  // Overflow comes back as a signed HUGE_VAL here, whereas LeadingNumber turns it into 0.
  EXPECT_EQ(ParseLeadingNumber("1e999"), HUGE_VAL);
  EXPECT_EQ(ParseLeadingNumber("-1e999"), -HUGE_VAL);
  // Overflow by sheer length, with no exponent: 400 digits exceed the range of a double.
  EXPECT_EQ(ParseLeadingNumber(std::string(400, '9')), HUGE_VAL);
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  const struct {
    double value;
    int expected;
  } cases[] = {{2.5, 2}, {7.5, 8}, {12.5, 12}, {-2.5, -2}, {-3.5, -4}, {0.49, 0}, {993.75, 994}};
  for (const auto& c : cases) EXPECT_EQ(*RoundToInt16(c.value), c.expected) << c.value;
}

TEST(Rounding, ReportsOverflowOfTheTarget) {
  // Rounding comes before the range check, so a value slightly above the limit still fits.
  EXPECT_EQ(RoundToInt16(32767.4), 32767);
  EXPECT_FALSE(RoundToInt16(32767.5).has_value());  // rounds to 32768
  EXPECT_EQ(RoundToInt16(-32768.5), -32768);        // halves to even: -32768
  EXPECT_FALSE(RoundToInt16(-32769).has_value());
  EXPECT_FALSE(RoundToInt16(std::nan("")).has_value());
  // Halfway between 100000 and 100001, the even one wins.
  EXPECT_EQ(RoundToInt32(100000.5), 100000);
  EXPECT_FALSE(RoundToInt32(3e9).has_value());
}

TEST(NumberTexts, AreShortestWithoutBlanks) {
  EXPECT_EQ(NumberText(-10), "-10");
  EXPECT_EQ(NumberText(0), "0");
  // Negative zero loses its sign.
  EXPECT_EQ(NumberText(-0.0), "0");
  EXPECT_EQ(NumberText(537.5), "537.5");
  EXPECT_EQ(NumberText(75), "75");
  EXPECT_EQ(SingleText(9.75f), "9.75");
  // Single precision is written with seven significant digits.
  EXPECT_EQ(SingleText(1.0f / 3.0f), "0.3333333");
}

// The leading blank stands where a minus would be, so -0.0f, written as 0, gets the blank too.
TEST(NumberTexts, FileFormHasALeadingBlankOrMinusAndATrailingBlank) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {10, " 10 "},       {-20, "-20 "},
      {0, " 0 "},         {-0.0f, " 0 "},
      {9.75f, " 9.75 "},  {-32768, "-32768 "},
      {32767, " 32767 "}, {1234.5f, " 1234.5 "},
      {0.5f, " 0.5 "},    {0.1f, " 0.1 "},
      {15360, " 15360 "}, {1e9f, " 1000000000 "},
      {-1.5f, "-1.5 "},   {1.0f / 3, " 0.3333333 "},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNumberText(c.value), c.text) << c.value;
}

TEST(NumberTexts, WholeNumbersKeepEveryDigitUpToThePrecisionAndBeyond) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {3000, "3000"},
      {-32768, "-32768"},
      {2147483647, "2147483647"},
      {999999999999999, "999999999999999"},  // 15 digits: the widest general-format integer
      {-999999999999999, "-999999999999999"},
      {1e15, "1000000000000000"},  // beyond: written out instead of 1e+15
      {1e20, "100000000000000000000"},
      {497.5, "497.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.text;
  EXPECT_EQ(SingleText(9999999.0f), "9999999");
  // Eight digits, one more than the precision of seven, are still written out and not as 1e+07.
  EXPECT_EQ(SingleText(1e7f), "10000000");
  EXPECT_EQ(SingleText(-460.0f), "-460");
}

// Much of Europe writes a decimal comma, and the desktop hands the program the user's locale.
TEST(NumberTexts, IgnoreTheDecimalCommaOfTheProcessLocale) {
  // Sets the process locale for the rest of this test; its destructor puts LC_NUMERIC back to "C".
  const CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << CommaLocale::kSkipReason;
  EXPECT_EQ(FileNumberText(9.75f), " 9.75 ");
  EXPECT_EQ(NumberText(537.5), "537.5");
  // No digit of 1e-9 falls within seven decimals, so a bare 0 remains, with no separator behind
  // it.
  EXPECT_EQ(SingleText(1e-9f), "0");
  // A reader that followed the locale would stop at the point and return 12.
  EXPECT_EQ(LeadingNumber("12.5"), 12.5);
  EXPECT_EQ(ParseLeadingNumber(" 1234.5 "), 1234.5);
}

}  // namespace
}  // namespace sv
