// The decoded-text log: what the decoders append goes to the file of the day as it comes, the
// pane shows the same as without the log, nothing is lost when the pane trims itself, a restart
// goes on in the same file, and a folder that refuses is told once.
#include "app/decoded_text_log.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "adapters/memory_text_pane.h"
#include "adapters/simulated_clock.h"
#include "app/logged_text_pane.h"
#include "app_rig.h"
#include "cw/decoder.h"
#include "cw/pane_writer.h"
#include "cw/word_handler.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A "Log decoded text" box, the log in a scratch folder on a date the test sets, and a pane the
// decoders write through.
struct LogRig {
  explicit LogRig(const std::string& folder) : log(folder, tell(), [this] { return date; }) {
    log.follow(box);
  }
  std::function<void(const std::string&)> tell() {
    return [this](const std::string& text) { messages.push_back(text); };
  }

  std::string date = "2026-12-16";
  CheckBox box{"Log decoded text", 0};
  std::vector<std::string> messages;
  DecodedTextLog log;
  MemoryTextPane pane;
  LoggedTextPane logged{pane, log};
};

class DecodedTextLogTest : public ::testing::Test {
 protected:
  fs::path file(const std::string& date = "2026-12-16") {
    return fs::path(folder.path) / DecodedTextLogName(date);
  }

  ScratchFolder folder;
};

TEST_F(DecodedTextLogTest, NamesTheFileByTheDay) {
  EXPECT_EQ(DecodedTextLogName("2026-12-16"), "Sonavista-2026-12-16.log");
  const std::string today = LocalDate();
  ASSERT_EQ(today.size(), 10u) << today;
  EXPECT_EQ(today[4], '-');
  EXPECT_EQ(today[7], '-');
}

// The pane operations the decoders make, on a plain pane and through the log: the panes end up
// the same, and the log holds exactly what was written at the end, in UTF-8.
TEST_F(DecodedTextLogTest, KeepsWhatIsAppendedAndLeavesThePaneAsItWouldBe) {
  LogRig rig(folder.path);
  MemoryTextPane plain;
  const std::function<void(TextPane&)> steps[] = {
      [](TextPane& p) { AppendToPane(p, "C", 0); },          // before the box is checked
      [&rig](TextPane&) { rig.box.setValue(1); },            // the user checks it
      [](TextPane& p) { AppendToPane(p, "Q", kPaneGrey); },  // a grey warm-up character
      [](TextPane& p) { AppendToPane(p, " ", kPaneGrey); },  // the word gap
      [](TextPane& p) { AppendToPane(p, "DL1ABC", 0); },
      [](TextPane& p) { ReplaceInPane(p, 4, 0, "_", kPaneGrey); },  // a word split off inside
      [](TextPane& p) { ReplaceInPane(p, 0, 1, "K", 0); },          // a repair inside
      [](TextPane& p) { DeleteInPane(p, 1, 2); },                   // the trim of the oldest
      [](TextPane& p) {
        p.select(static_cast<int>(p.text().size()), 0);
        p.replaceSelection(u"\u00C4\u20AC");  // characters beyond ASCII
      },
      [](TextPane& p) { p.setText(u" "); },  // Clear
      [](TextPane& p) { AppendToPane(p, "73", 0); },
  };
  for (const auto& step : steps) {
    step(plain);
    step(rig.logged);
    ASSERT_EQ(rig.pane.markedText(), plain.markedText());
    ASSERT_EQ(rig.pane.caret(), plain.caret());
  }
  EXPECT_EQ(Read(file()),
            "Q DL1ABC\xC3\x84\xE2\x82\xAC"
            "73");
  EXPECT_TRUE(rig.messages.empty());
}

TEST_F(DecodedTextLogTest, OffByDefaultAndWhenUncheckedWritesNothing) {
  LogRig rig(folder.path);
  AppendToPane(rig.logged, "CQ", 0);
  EXPECT_TRUE(fs::is_empty(folder.path));
  rig.box.setValue(1);
  AppendToPane(rig.logged, "DE", 0);
  rig.box.setValue(0);
  AppendToPane(rig.logged, "K", 0);
  EXPECT_EQ(Read(file()), "DE");
}

// A later run, or the box checked again, appends on a new line; a file already ending with a
// line break gets no empty line. Each day has its own file.
TEST_F(DecodedTextLogTest, ARestartGoesOnInTheSameFileOnANewLineAndADayHasItsOwn) {
  {
    LogRig first(folder.path);
    first.box.setValue(1);
    AppendToPane(first.logged, "CQ CQ", 0);
  }
  LogRig second(folder.path);
  second.box.setValue(1);  // as the settings file does at the start
  AppendToPane(second.logged, "DE DL1ABC", 0);
  EXPECT_EQ(Read(file()), "CQ CQ\nDE DL1ABC");
  second.box.setValue(0);
  second.box.setValue(1);
  AppendToPane(second.logged, "K\n", 0);
  second.box.setValue(0);
  second.box.setValue(1);
  AppendToPane(second.logged, "R", 0);
  EXPECT_EQ(Read(file()), "CQ CQ\nDE DL1ABC\nK\nR");

  second.date = "2026-12-17";  // past midnight
  AppendToPane(second.logged, "TU", 0);
  EXPECT_EQ(Read(file("2026-12-17")), "TU");
  EXPECT_EQ(Read(file()), "CQ CQ\nDE DL1ABC\nK\nR");
}

// The real decoder and word handling, with and without the log, fed the same characters until
// the pane has trimmed itself many times over.
TEST_F(DecodedTextLogTest, NothingIsLostWhenThePaneTrimsAndTheDecoderWritesTheSame) {
  struct Decoding {
    explicit Decoding(TextPane& pane)
        : decoder{clock, pane, form, table, key, speed, words}, handler{clock, pane,  form,
                                                                        key,   speed, words} {
      table.MakeChar();
      clock.set(1'000'000);
      speed.WarmupMark = 256;
      speed.DotMs = speed.RefDotMs = 100;
      speed.DashMs = speed.RefDashMs = 300;
    }
    void word(const std::string& letters) {
      for (char letter : letters) {
        for (int i = 0; i < 59; ++i)
          if (table.MorseChar[i] == std::string(1, letter)) speed.ElementBuf = table.MorseCode[i];
        key.EdgeTime = static_cast<double>(clock.tickCount());
        key.CharEnd = true;
        decoder.DECode(0);
        handler.HandleWordEnd();
      }
      clock.advance(100'000);
      key.CharEnd = true;
      decoder.DECode(0);
      handler.HandleWordEnd();
    }
    SimulatedClock clock;
    MainForm form;
    MorseTable table;
    KeyState key;
    SpeedState speed;
    WordState words;
    Decoder decoder;
    WordHandler handler;
  };

  LogRig rig(folder.path);
  rig.box.setValue(1);
  MemoryTextPane plain;
  Decoding withLog(rig.logged), without(plain);
  std::string sent;
  for (int i = 0; i < 40; ++i) {
    for (const char* word : {"CQ", "DE", "DL1ABC", "K"}) {
      withLog.word(word);
      without.word(word);
      sent += std::string(word) + " ";
    }
  }
  EXPECT_EQ(rig.pane.markedText(), plain.markedText());
  EXPECT_LT(rig.pane.text().size(), 420u);  // the pane trimmed itself
  EXPECT_EQ(Read(file()), sent);
}

// The folder refuses when the box is checked (read-only, a folder in the file's place) or in the
// middle of decoding (the disk full, the folder gone): one message naming the file and the
// reason, the box unchecked, and the file as it was before the failing write.
TEST_F(DecodedTextLogTest, AFailureIsToldOnceAndUnchecksTheBox) {
  enum class Failure { ReadOnly, FolderInThePlace, Full, Vanished };
  const struct {
    Failure failure;
    const char* reasons[2];
  } cases[] = {
      {Failure::ReadOnly, {"Read-only file system", "Permission denied"}},
      {Failure::FolderInThePlace, {"Is a directory", "Is a directory"}},
      {Failure::Full, {"No space left on device", "No space left on device"}},
      {Failure::Vanished, {"No such file or directory", "No such file or directory"}},
  };
  const long page = ::sysconf(_SC_PAGESIZE);
  std::error_code ignored;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failure));
    ScratchFolder scratch;
    const std::string& path = scratch.path;
    const fs::path log = fs::path(path) / DecodedTextLogName("2026-12-16");
    // Four pages: the log's page with one byte free and three of filler fill it.
    const std::string size = "size=" + std::to_string(4 * page);
    const bool mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, size.c_str()) == 0;
    if (!mounted &&
        (c.failure == Failure::Full || (c.failure == Failure::ReadOnly && ::geteuid() == 0))) {
      std::cout << "[  SKIPPED ] no small file system can be mounted here\n";
      continue;
    }
    // A line of an earlier run, one byte short of a page.
    const std::string before = std::string(static_cast<size_t>(page) - 2, 'x') + "\n";
    std::ofstream(log) << before;
    LogRig rig(path);
    switch (c.failure) {
      case Failure::ReadOnly:
        if (mounted) {
          ASSERT_EQ(::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        } else {
          fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec);
          fs::permissions(log, fs::perms::owner_read);
        }
        rig.box.setValue(1);
        break;
      case Failure::FolderInThePlace:
        fs::remove(log);
        fs::create_directory(log);
        rig.box.setValue(1);
        break;
      case Failure::Full:
        rig.box.setValue(1);
        std::ofstream(fs::path(path) / "filler") << std::string(3 * static_cast<size_t>(page), 'f');
        // Two bytes in UTF-8 where one is free: the first would be cut from its second.
        AppendToPane(rig.logged, "\xC4", 0);
        break;
      case Failure::Vanished:
        rig.box.setValue(1);
        if (mounted) ::umount(path.c_str());
        fs::remove_all(path);
        AppendToPane(rig.logged, "K", 0);
        break;
    }
    ASSERT_EQ(rig.messages.size(), 1u);
    const std::string& message = rig.messages[0];
    EXPECT_NE(message.find(log.string()), std::string::npos) << message;
    EXPECT_TRUE(message.find(c.reasons[0]) != std::string::npos ||
                message.find(c.reasons[1]) != std::string::npos)
        << message;
    EXPECT_NE(message.find("\"Log decoded text\" is now off"), std::string::npos) << message;
    EXPECT_FALSE(rig.box.checked());

    for (int i = 0; i < 3; ++i) AppendToPane(rig.logged, "CQ", 0);
    EXPECT_EQ(rig.messages.size(), 1u);
    const bool oneMore = c.failure == Failure::Full || c.failure == Failure::Vanished;
    EXPECT_EQ(rig.pane.text().size(), oneMore ? 7u : 6u);  // the pane got every character
    if (c.failure == Failure::ReadOnly || c.failure == Failure::Full) {
      const std::string after = Read(log);
      EXPECT_TRUE(after == before)
          << after.size() << " bytes instead of " << before.size() << ", ending \""
          << after.substr(after.size() > 3 ? after.size() - 3 : 0) << "\"";
    }
    if (mounted && c.failure != Failure::Vanished) ::umount(path.c_str());
    fs::permissions(path, fs::perms::owner_all, ignored);
    fs::permissions(log, fs::perms::owner_all, ignored);
  }
}

}  // namespace
}  // namespace sv
