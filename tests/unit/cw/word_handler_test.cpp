/*
 * Feeds characters and silences to the word handler and checks two views that must agree: the text
 * in the pane and the history of the last words. A word end can repair T and H run together, split
 * a dictionary word off the tail, join fragments split by a false gap, and finally append a
 * separator and shift the history. WordRig supplies a decoder with known timing, so tests can
 * either receive whole streams or plant a pane and history and trigger a single word end. The last
 * tests read dictionaries from temporary files, since the joins and splits depend on that text.
 */
#include "cw/word_handler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "unit/cw/decoder_rig.h"

namespace sv {
namespace {

// Warmed-up decoder at dot 100 ms: the default word gap (slider 30) is 300 ms of silence.
struct WordRig : test::DecoderRig {
  WordRig() {
    speed.WarmupMark = 256;
    speed.DashMs = 300;
    speed.DotMs = 100;
    form.CWSp.setCaption("12");
    // The silence is counted from here, so until the clock moves on no word gap has passed at the
    // default slider.
    key.EdgeTime = Now();
  }

  // The pane and the word history as an earlier part of the stream left them.
  void Start(const std::string& paneText, const std::string& prev3, const std::string& prev2,
             const std::string& prev1, const std::string& current) {
    pane.setText(PaneString(paneText));
    words.PrevWord3 = prev3;
    words.PrevWord2 = prev2;
    words.PrevWord1 = prev1;
    words.CurrentWord = current;
  }

  // The character-end event after a word gap.
  void EndWord() {
    // Ten seconds exceeds even the longest gap tested, 900 ms with the slider at 90.
    key.EdgeTime = Now() - 10'000;
    handler.HandleWordEnd();
  }

  // Oldest word first, with empty slots kept: "||THE|" means that PrevWord1 holds THE and the
  // other three are empty.
  std::string History() const {
    return words.PrevWord3 + "|" + words.PrevWord2 + "|" + words.PrevWord1 + "|" +
           words.CurrentWord;
  }
};

TEST(Seperate, EndsADictionaryWordAsSoonAsItIsComplete) {
  WordRig rig;
  // Entries are enclosed in commas on both sides, including the first and last, so that a whole
  // word can be told from part of a longer one.
  rig.words.DictText = ",THE,";
  rig.form.SeperateCB.setValue(1);
  rig.Receive("TH");
  EXPECT_EQ(rig.pane.markedText(), "TH");
  rig.Receive("E");
  // The underscore marks a word ended by the dictionary rather than by silence; the word moves
  // into the history at the same moment.
  EXPECT_EQ(rig.pane.markedText(), "THE[_]");
  EXPECT_EQ(rig.History(), "||THE|");
  // The real gap still adds its space behind the underscore. The second gap finds that space and
  // adds nothing.
  rig.WordGap();
  EXPECT_EQ(rig.pane.markedText(), "THE[_ ]");
  rig.WordGap();
  EXPECT_EQ(rig.pane.markedText(), "THE[_ ]");
}

struct SplitCase {
  const char* dict;
  const char* word;
  const char* pane;
  const char* history;  // PrevWord3|PrevWord2|PrevWord1|CurrentWord
};

// The front part moves into the history and the tail stays open as CurrentWord. With XTHE and HE,
// the slots "", P2, P1 shift to P2, P1, XT, so the oldest one drops out, and HE can still grow.
TEST(Seperate, SplitsADictionaryWordOfTwoOrMoreLettersOffTheEnd) {
  const SplitCase cases[] = {
      {",HE,", "XTHE", "P2 P1 XT[_]HE", "P2|P1|XT|HE"},
      {",IS,HE,", "XHEIS", "P2 P1 XHE[_]IS", "P2|P1|XHE|IS"},  // the shortest tail first
      {",E,", "XTE", "P2 P1 XTE", "|P2|P1|XTE"},               // one letter is never split off
      {",XT,", "XTHE", "P2 P1 XTHE", "|P2|P1|XTHE"},           // nor is a word at the start
      {"", "XTHE", "P2 P1 XTHE", "|P2|P1|XTHE"},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.word);
    WordRig rig;
    rig.words.DictText = c.dict;
    rig.form.SeperateCB.setValue(1);
    rig.Start(std::string("P2 P1 ") + c.word, "", "P2", "P1", c.word);
    rig.handler.HandleWordEnd();  // no word gap yet
    EXPECT_EQ(rig.pane.markedText(), c.pane);
    EXPECT_EQ(rig.History(), c.history);
  }
}

struct SingleLetterCase {
  const char* dict;
  const char* letters;
  const char* pane;
  // The expected CurrentWord: empty once the word has ended, otherwise the letters still waiting
  // for a gap.
  const char* word;
};

TEST(Seperate, RecognisesTheWordAWithoutADictionaryButNoOtherWord) {
  const SingleLetterCase cases[] = {
      {"", "A", "A[_]", ""},      {"", "I", "I", "I"}, {"", "THE", "THE", "THE"},
      {",I,", "I", "I", "I"},  // a word of one or two letters needs the word gap
      {",IT,", "IT", "IT", "IT"},
  };
  for (const SingleLetterCase& c : cases) {
    SCOPED_TRACE(c.letters);
    WordRig rig;
    rig.words.DictText = c.dict;
    rig.form.SeperateCB.setValue(1);
    rig.Receive(c.letters);
    EXPECT_EQ(rig.pane.markedText(), c.pane);
    EXPECT_EQ(rig.words.CurrentWord, c.word);
  }
}

TEST(Seperate, OffLeavesDictionaryWordsToTheWordGap) {
  WordRig rig;
  rig.words.DictText = ",THE,";
  // SeperateCB is left at its default here, which is off.
  rig.Receive("THE");
  EXPECT_EQ(rig.pane.markedText(), "THE");
  rig.WordGap();
  EXPECT_EQ(rig.pane.markedText(), "THE[ ]");
}

struct GapCase {
  int slider;
  int64_t silenceMs;
  bool wordEnds;
};

// The limit is slider * dot / 10 and is inclusive: 30 * 100 / 10 = 300 ms, so 299 ms keeps the
// word open and 300 ms ends it.
TEST(WordGap, SliderSetsTheSilenceInTenthsOfADot) {
  const GapCase cases[] = {{30, 299, false}, {30, 300, true}, {0, 0, true},
                           {90, 899, false}, {90, 900, true}, {1, 10, true}};
  for (const GapCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.slider << " " << c.silenceMs);
    WordRig rig;
    rig.form.VScroll2.setValue(c.slider);
    rig.Start("CQ", "", "", "", "CQ");
    // Set beforehand so that the word end can be seen to clear it.
    rig.key.PeakFound = true;
    rig.key.EdgeTime = rig.Now();
    rig.clock.advance(c.silenceMs);
    rig.handler.HandleWordEnd();
    EXPECT_EQ(rig.pane.markedText(), c.wordEnds ? "CQ[ ]" : "CQ");
    EXPECT_EQ(rig.words.PrevWord1, c.wordEnds ? "CQ" : "");
    EXPECT_EQ(rig.key.PeakFound, !c.wordEnds);  // no centre tracking after a word end
  }
}

TEST(WordGap, SliderAtZeroMakesEveryCharacterAWord) {
  WordRig rig;
  rig.form.VScroll2.setValue(0);
  rig.Receive("CQ");
  EXPECT_EQ(rig.pane.markedText(), "C[ ]Q[ ]");
  EXPECT_EQ(rig.History(), "|C|Q|");
}

TEST(WordGap, EmptyPaneTakesASeparatorAtOnceAndATrailingSpaceStopsAnother) {
  WordRig rig;
  rig.Start("", "", "", "", "");
  // No silence has passed, yet an empty pane gets its separator at once.
  rig.handler.HandleWordEnd();
  EXPECT_EQ(rig.pane.markedText(), "[ ]");
  rig.EndWord();
  EXPECT_EQ(rig.pane.markedText(), "[ ]");
}

TEST(Gather, JoinsFragmentsReceivedWithAGapInsideAWord) {
  WordRig rig;
  rig.words.DictText = ",THE,";
  rig.Receive("TH");
  rig.WordGap();
  EXPECT_EQ(rig.pane.markedText(), "TH[ ]");
  // TH is already in PrevWord1 with a space behind it in the pane. When E ends, the two make THE,
  // so that space is deleted and one history slot holds the whole word.
  rig.Receive("E");
  rig.WordGap();
  EXPECT_EQ(rig.pane.markedText(), "THE[ ]");
  EXPECT_EQ(rig.History(), "||THE|");
}

struct JoinCase {
  const char* name;
  const char* dict;
  const char* pane;
  const char* prev3;
  const char* prev2;
  const char* prev1;
  const char* current;
  // Ends in the space that this word end itself adds, whether or not a join took place.
  const char* paneAfter;
  const char* historyAfter;
};

// Two fragments join when neither is a word by itself and together they begin an entry: THER
// matches THERE, but THE does not match ATHE. Both underscores and spaces between joined fragments
// are deleted. Punctuation leaves the current word for the older fragment's slot in the history
// while staying in place in the pane, so "TH E." becomes "THE. " with a lone dot in PrevWord2.
TEST(Gather, JoinsTwoThreeOrFourFragmentsIntoADictionaryWord) {
  const JoinCase cases[] = {
      {"two", ",THE,", "TH E", "", "", "TH", "E", "THE ", "||THE|"},
      {"two, only the start of an entry", ",THERE,", "TH ER", "", "", "TH", "ER", "THER ",
       "||THER|"},
      {"two, first is a word", ",THE,TH,", "TH E", "", "", "TH", "E", "TH E ", "|TH|E|"},
      {"two, second is a word", ",THE,E,", "TH E", "", "", "TH", "E", "TH E ", "|TH|E|"},
      {"two, entry only contains it", ",ATHE,", "TH E", "", "", "TH", "E", "TH E ", "|TH|E|"},
      {"two keeps the older history", ",THE,", "CQ TH E", "", "CQ", "TH", "E", "CQ THE ",
       "|CQ|THE|"},
      {"three", ",ABCDEF,", "AB_CD EF", "", "AB", "CD", "EF", "ABCDEF ", "||ABCDEF|"},
      {"four", ",THERES,", "TH_E_RE S", "TH", "E", "RE", "S", "THERES ", "||THERES|"},
      {"three counts the punctuation", ",ABCDEF,", "AB CD EF.", "", "AB", "CD", "EF.", "ABCDEF. ",
       "|.|ABCDEF|"},
      {"punctuation goes to the older fragment", ",THE,", "OK THE.", "", "", "OK", "THE.",
       "OK THE. ", "|OK.|THE|"},
      {"two without the punctuation", ",THE,", "TH E.", "", "", "TH", "E.", "THE. ", "|.|THE|"},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.name);
    WordRig rig;
    rig.words.DictText = c.dict;
    rig.Start(c.pane, c.prev3, c.prev2, c.prev1, c.current);
    rig.EndWord();
    EXPECT_EQ(rig.pane.plainText(), c.paneAfter);
    EXPECT_EQ(rig.History(), c.historyAfter);
  }
}

// With CompoundCB off the 6E is not repaired either; with it on, a word end would turn it into
// THE. The older slots run together into PrevWord1, and the pane only gains its separator.
TEST(Gather, OffCollectsTheHistoryIntoOneFragmentAndLeavesThePaneAlone) {
  WordRig rig;
  rig.form.CompoundCB.setValue(0);
  rig.words.DictText = ",ABCD,";
  rig.Start("AB C6E", "", "X", "AB", "C6E");
  rig.EndWord();
  EXPECT_EQ(rig.pane.markedText(), "AB C6E[ ]");
  EXPECT_EQ(rig.History(), "||XABC6E|");
}

struct RepairCase {
  const char* word;
  const char* pane;
  const char* wordAfter;
  const char* paneAfter;  // grey in brackets
};

// 6E becomes THE and 6I becomes THI. The word decides what is repaired and the pane follows by
// searching for the same pair, so a pane holding 6E stays untouched when the word is CQ, and a
// word is still repaired when the pane has lost its pair.
TEST(CheckStuff, RepairsTAndHRunTogetherInTheWordAndThePane) {
  const RepairCase cases[] = {
      {"6EN", "6EN", "THEN", "[THE]N"},
      {"AT6E", "AT6E", "ATTHE", "AT[THE]"},
      {"6IS", "6IS", "THIS", "[THI]S"},
      {"6E6I", "6E6I", "THETHI", "[THETHI]"},
      {"6EN", "6E 6EN", "THEN", "[THE] 6EN"},  // the pane's first pair
      {"6E6I", "XYZ 6I", "THE6I", "XYZ 6I"},   // pair edited away: the rest is skipped
      {"6I", "XYZ", "THI", "XYZ"},
      {"CQ", "6E", "CQ", "6E"},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.word);
    WordRig rig;
    rig.Start(c.pane, "", "", "", c.word);
    rig.handler.CheckStuff();
    EXPECT_EQ(rig.words.CurrentWord, c.wordAfter);
    EXPECT_EQ(rig.pane.markedText(), c.paneAfter);
  }
}

TEST(CheckStuff, RunsAtTheWordEndBeforeTheJoins) {
  WordRig rig;
  rig.words.DictText = ",THEN,";
  rig.Receive("6EN");
  rig.WordGap();
  EXPECT_EQ(rig.pane.markedText(), "[THE]N[ ]");
  // The history receives the repaired word, so later joins compare THEN and not 6EN.
  EXPECT_EQ(rig.words.PrevWord1, "THEN");
}

// The operator may edit or clear the pane at any time; the separator positions then point
// anywhere, and a placement outside the text must simply not happen.
TEST(EditedPane, PlacementsOutsideTheTextAreSkipped) {
  struct History {
    const char* prev3;
    const char* prev2;
    const char* prev1;
    const char* current;
  };
  // With the dictionary below, these lead in turn to a join of four, three and two fragments, a
  // split of HE off XTHE, and a repair.
  const History histories[] = {{"TH", "E", "RE", "S"},
                               {"", "AB", "CD", "EF."},
                               {"", "", "TH", "E"},
                               {"", "", "", "XTHE"},
                               {"", "", "", "6E6I"}};
  for (const char* paneText : {"", " ", "E", "AB", "_", "AB_CD_EF"}) {
    for (const History& h : histories) {
      for (int separate : {0, 1}) {
        SCOPED_TRACE(testing::Message()
                     << '"' << paneText << "\" " << h.current << " " << separate);
        WordRig rig;
        rig.words.DictText = ",THERES,ABCDEF,THE,HE,";
        rig.form.SeperateCB.setValue(separate);
        rig.Start(paneText, h.prev3, h.prev2, h.prev1, h.current);
        const size_t before = rig.pane.plainText().size();
        rig.EndWord();
        const size_t after = rig.pane.plainText().size();
        // At most one underscore from a split and one space can be added. Repairs add nothing, as
        // none of the panes contains a 6.
        EXPECT_LE(after, before + 2);
        // Joining four fragments deletes at most three separators. The 3 is added on the left
        // because subtracting it from an unsigned size of 0 would wrap around.
        EXPECT_GE(after + 3, before);
        // A pane that already ends in a space takes no second separator.
        const bool takesSeparator = before == 0 || paneText[before - 1] != ' ';
        // The word moves into the history only together with its separator; without one it stays
        // in CurrentWord.
        EXPECT_EQ(rig.words.CurrentWord.empty(), takesSeparator);
      }
    }
  }
}

TEST(EditedPane, ClearedPaneStillTakesTheSeparatorButNoJoinDeletes) {
  WordRig rig;
  rig.words.DictText = ",ABCDEF,";
  rig.Start("", "", "AB", "CD", "EF");
  rig.EndWord();
  EXPECT_EQ(rig.pane.markedText(), "[ ]");
  // The join still takes place in the history although the pane had nothing left to delete.
  EXPECT_EQ(rig.History(), "||ABCDEF|");
}

class DictionaryFile : public testing::Test {
 protected:
  std::filesystem::path Write(const std::string& content) {
    // Binary mode keeps the line ends exactly as given on every platform. The temporary stream
    // closes at the end of the statement, so the content is on disk before anyone reads it, and a
    // second call replaces the first content.
    std::ofstream(path_, std::ios::binary) << content;
    return path_;
  }
  // Removing a file that was never written is not an error, which the missing-file test relies on.
  void TearDown() override { std::filesystem::remove(path_); }

  // The test name keeps tests from sharing a file when they run side by side. It is available here
  // because gtest builds the fixture while its test is already current.
  std::filesystem::path path_ =
      std::filesystem::temp_directory_path() /
      ("sv_dict_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
       testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
};

TEST_F(DictionaryFile, FirstLineInUpperCase) {
  // A line may end in CR LF, LF, CR or the end of the file. An empty first line gives an empty
  // dictionary even if more text follows, and bytes outside ASCII pass through unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {",the,and,\r\n,second,", ",THE,AND,"},
      {",cq,de,\n,k,", ",CQ,DE,"},
      {",old,mac,\r,next,", ",OLD,MAC,"},
      {",no,break,", ",NO,BREAK,"},
      {",MiXeD,73,\xC3\xA9,", ",MIXED,73,\xC3\xA9,"},
      {"\n,second,", ""},
      {"", ""},
  };
  for (const auto& [content, line] : cases) {
    SCOPED_TRACE(content);
    EXPECT_EQ(ReadDictionary(Write(content).string()), line);
  }
}

TEST_F(DictionaryFile, MissingOrUnreadableFileGivesAnEmptyDictionary) {
  EXPECT_EQ(ReadDictionary((std::filesystem::temp_directory_path() / "sv_no_such_dict").string()),
            "");
  // A directory exists but cannot be read as a file, and must give the same empty result.
  EXPECT_EQ(ReadDictionary(std::filesystem::temp_directory_path().string()), "");
}

TEST_F(DictionaryFile, LineOfSeveralMegabytesIsReadWhole) {
  // Each word carries the length reached so far, so the words differ and a lost or repeated block
  // would show in the comparison.
  std::string line;
  while (line.size() < 6'000'000) line += ",word" + std::to_string(line.size());
  line += ",";
  std::string upper = line;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(ReadDictionary(Write(line + "\r\n,second,line,\n").string()), upper);
}

}  // namespace
}  // namespace sv
