#include "windows/notes_file.h"

#include <gtest/gtest.h>

#include <random>

namespace sv {
namespace {

TEST(NotesFile, WritesFourLinesLeftBeforeTop) {
  EXPECT_EQ(FormatNotesFile(1200, 2250, {"MS Sans Serif", 9.75f}),
            " 1200 \r\n 2250 \r\nMS Sans Serif\r\n 9.75 \r\n");
  EXPECT_EQ(FormatNotesFile(-45, 0, {"Schrift \xC3\x9C", 12}),
            "-45 \r\n 0 \r\nSchrift \xDC\r\n 12 \r\n");
}

TEST(NotesFile, ReadsBackWhatItWrites) {
  const FontChoice font{"DejaVu Sans Mono", 10.5f};
  const NotesFileLines lines = ParseNotesFile(FormatNotesFile(7.5, 4560, font));
  EXPECT_EQ(lines.left, 7.5);
  EXPECT_EQ(lines.top, 4560);
  EXPECT_EQ(lines.fontName, font.family);
  EXPECT_EQ(lines.fontSize, 10.5);
}

TEST(NotesFile, ReadsTheLinesTheFileHasAndNoMore) {
  const struct {
    const char* bytes;
    int lines;  // how many of the four are present
  } cases[] = {
      {"", 0},
      {"300", 1},                   // no line end after the last line
      {"300\r\n", 1},               // the end of the file after line 1
      {"\r\n", 1},                  // one empty line
      {"300\r\n400\r\n", 2},        // position only
      {"300\n400\nArial\n8\n", 4},  // LF alone, as written on Linux
      {"300\r400\rArial\r8\r", 4},  // CR alone
      {"300\r\n400\r\nArial\r\n8\r\nextra\r\nmore", 4},
  };
  for (const auto& c : cases) {
    const NotesFileLines l = ParseNotesFile(c.bytes);
    const int present =
        l.left.has_value() + l.top.has_value() + l.fontName.has_value() + l.fontSize.has_value();
    EXPECT_EQ(present, c.lines) << c.bytes;
  }
  const NotesFileLines l = ParseNotesFile("300\n400\nArial\n8\n");
  EXPECT_EQ(l.fontName, "Arial");  // no stray CR or LF in the name
  EXPECT_EQ(l.fontSize, 8);
}

TEST(NotesFile, NumbersAreTheLeadingNumbersOfTheirLines) {
  const NotesFileLines l =
      ParseNotesFile("-120 \r\n  99.5 twips\r\n  Name with blanks  \r\nabc\r\n");
  EXPECT_EQ(l.left, -120);
  EXPECT_EQ(l.top, 99.5);
  EXPECT_EQ(l.fontName, "  Name with blanks  ");  // the whole line
  EXPECT_EQ(l.fontSize, 0);
}

TEST(NotesFile, AnyBytesAreReadSafely) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(random() % 300, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    const NotesFileLines l = ParseNotesFile(bytes);
    if (l.fontName) {
      EXPECT_EQ(l.fontName->find_first_of("\r\n"), std::string::npos);
    }
  }
  const std::string huge(1 << 20, '9');
  EXPECT_EQ(ParseNotesFile(huge).left, 0);  // too large for a double: no number
}

}  // namespace
}  // namespace sv
