/*
 * Pins how ReadFields cuts text into fields at commas and line ends, with quotes shielding both,
 * and how its second argument caps the number of fields returned.
 */
#include "settings/field_reader.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

using Fields = std::vector<std::string>;

TEST(ReadFields, SplitsAtCommasAndLineEndsAndHonoursQuotes) {
  const struct {
    // Held as std::string so the case with an embedded NUL keeps all 6 of its bytes.
    std::string text;
    Fields fields;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\n\r\n", {"a", ""}},  // an empty line is an empty field
      {" 10 \r\n48000\r\n", {"10 ", "48000"}},
      {"\t  a b  \r\nc", {"a b  ", "c"}},  // leading blanks only
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"a,b\r\nc", {"a", "b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a"}},
      {"a,\r\nb", {"a", "", "b"}},
      {"\"x,y\"\r\nz", {"x,y", "z"}},
      {"  \"x\"rest of line,w", {"x", "w"}},
      {"\"two\r\nlines\"\r\nz", {"two\r\nlines", "z"}},
      {"\"never closed\r\nTrue\r\n", {"never closed\r\nTrue\r\n"}},
      {"\"\"", {""}},
      {"a\"b\"", {"a\"b\""}},  // a quote inside a field is an ordinary character
      {std::string("a\0b\r\nc", 6), {std::string("a\0b", 3), "c"}},
  };
  // The cap of 100 exceeds every case's field count, so only the splitting rules decide the
  // result.
  for (const auto& c : cases) EXPECT_EQ(ReadFields(c.text, 100), c.fields) << c.text;
}

TEST(ReadFields, StopsAfterTheFieldsAsked) {
  EXPECT_EQ(ReadFields("a\r\nb\r\nc\r\n", 2), (Fields{"a", "b"}));
  EXPECT_EQ(ReadFields("a,b", 0), Fields{});
  // Each bare line feed ends an empty field, so these 1,048,576 bytes would far exceed 32 fields
  // without the cap.
  const std::string manyLines(1 << 20, '\n');
  EXPECT_EQ(ReadFields(manyLines, 32).size(), 32u);
}

}  // namespace
}  // namespace sv
