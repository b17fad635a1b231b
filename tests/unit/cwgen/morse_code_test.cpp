#include "cwgen/morse_code.h"

#include <gtest/gtest.h>

#include <sstream>

namespace cwgen {
namespace {

// The decoder's characters with the codes it hears for them, written out independently of
// the generator's table so that a slip in either shows up.
constexpr const char* kDecoderCharacters =
    "A .- B -... C -.-. D -.. E . F ..-. G --. H .... I .. J .--- K -.- L .-.. M -- N -. "
    "O --- P .--. Q --.- R .-. S ... T - U ..- V ...- W .-- X -..- Y -.-- Z --.. "
    "1 .---- 2 ..--- 3 ...-- 4 ....- 5 ..... 6 -.... 7 --... 8 ---.. 9 ----. 0 ----- "
    "\\ .-..-. $ ...-..- ( -.--. ) -.--.- , --..-- . .-.-.- / -..-. : ---... ; -.-.-. "
    "? ..--.. _ ..--.- @ .--.-. ! -.-.-- - -....-";

TEST(MorseCode, KeysEveryCharacterTheDecoderWrites) {
  std::istringstream table(kDecoderCharacters);
  std::string character, code;
  int count = 0;
  while (table >> character >> code) {
    ASSERT_EQ(character.size(), 1u);
    const char* keyed = MorseCodeOf(character[0]);
    ASSERT_NE(keyed, nullptr) << character;
    EXPECT_EQ(keyed, code) << character;
    ++count;
  }
  EXPECT_EQ(count, 50);
}

TEST(MorseCode, KeysLowerCaseAndTheUsualSpellingsOfPunctuation) {
  const struct {
    char character;
    const char* code;
  } cases[] = {{'a', ".-"},    {'q', "--.-"},  {'z', "--.."},   {'"', ".-..-."},
               {'=', "-...-"}, {'+', ".-.-."}, {'\'', ".----."}};
  for (const auto& c : cases) {
    ASSERT_NE(MorseCodeOf(c.character), nullptr) << c.character;
    EXPECT_STREQ(MorseCodeOf(c.character), c.code) << c.character;
  }
}

TEST(MorseCode, HasNoCodeForOtherCharacters) {
  // The decoder's private placeholders (% ~ & { }) are no Morse characters of their own.
  std::string others = "#%~&{}*<>[]|^`\x7f\xc3";
  others.push_back('\0');
  for (const char c : others) {
    EXPECT_EQ(MorseCodeOf(c), nullptr) << static_cast<int>(c);
  }
}

// Codes of the characters to key, " " between characters and " / " for a word gap.
std::string Keyed(std::string_view text) {
  std::string out;
  for (const KeyedCharacter& k : SplitIntoCharacters(text)) {
    if (!out.empty()) out += k.wordGapBefore ? " / " : " ";
    out += k.code;
  }
  return out;
}

TEST(SplitIntoCharacters, KeysTheNineProsignsAsOneCharacterEach) {
  const struct {
    const char* text;
    const char* code;
  } cases[] = {{"<BT>", "-...-"},  {"<AA>", ".-.-"},   {"<AS>", ".-..."},
               {"<AR>", ".-.-."},  {"<SK>", "...-.-"}, {"<KN>", "-.--."},
               {"<INT>", "..-.-"}, {"<HM>", "....--"}, {"<VE>", "...-."}};
  for (const auto& c : cases) EXPECT_EQ(Keyed(c.text), c.code) << c.text;
  EXPECT_EQ(Keyed("<sk>"), "...-.-");
}

TEST(SplitIntoCharacters, SeparatesCharactersAndWords) {
  const struct {
    const char* text;
    const char* keyed;
  } cases[] = {
      {"PARIS", ".--. .- .-. .. ..."},
      {"  E  T\t\r\nE ", ". / - / ."},  // blank runs are one gap; ends key nothing
      {"E#T", ". -"},                   // unknown characters vanish
      {"E # T", ". / -"},               // ... but the blanks around them still part words
      {"E<BT>T", ". -...- -"},
      {"CQ <SK>", "-.-. --.- / ...-.-"},
      {"E <AR", ". / .- .-."},  // an open '<' is skipped, the letters after it are keyed
      {"<>E", "."},
      {"<A#R>", ".-.-."},
      {"<SOS>", "...---..."},
      {"###", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Keyed(c.text), c.keyed) << '"' << c.text << '"';
}

}  // namespace
}  // namespace cwgen
