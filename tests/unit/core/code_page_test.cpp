#include "core/code_page.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(CodePage, WritesWindows1252WhereItCanAndReadsBackEveryText) {
  const struct {
    const char* text;   // UTF-8
    const char* bytes;  // as written to the file
  } cases[] = {
      {"MS Sans Serif", "MS Sans Serif"},
      {"Schrift \xC3\x9C", "Schrift \xDC"},                      // Ü
      {"\xE2\x82\xAC 5", "\x80 5"},                              // € lies in the 0x80..0x9F block
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},  // no place in Windows-1252
      {"\xC3\x83\xC2\xBC", "\xC3\x83\xC2\xBC"},  // "Ã¼": its 1252 bytes would read back as "ü"
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToFileText(c.text), c.bytes) << c.text;
    EXPECT_EQ(FileTextToUtf8(Utf8ToFileText(c.text)), c.text) << c.text;
  }
}

TEST(CodePage, ReadsBytesThatAreNotUtf8AsWindows1252) {
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {
      {"\xFF\xFE", "\xC3\xBF\xC3\xBE"},  // ÿþ
      {"Caf\xE9", "Caf\xC3\xA9"},        // a file written on Windows
      {"\x81", "\xC2\x81"},              // unassigned: the C1 control of the same number
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},  // overlong UTF-8 is not taken as UTF-8
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // nor a surrogate
      {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},              // nor a cut-off character
  };
  for (const auto& c : cases) EXPECT_EQ(FileTextToUtf8(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace sv
