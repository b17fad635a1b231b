// Saving to a file the user names: the written bytes, a cancelled dialog, a folder that refuses.
#include "app/save_to_file.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "adapters/fake_dialogs.h"

namespace sv {
namespace {

namespace fs = std::filesystem;

class SaveToFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the six X characters, so the pattern has to be a
    // writable array and not a string literal.
    char pattern[] = "/tmp/sv_save_XXXXXX";
    folder = mkdtemp(pattern);
  }
  // Undoes whatever a test did to the folder, in the order that lets it be deleted: a mount point
  // cannot be removed, and entries cannot be deleted from a folder without write permission. Where
  // nothing was mounted, umount merely fails and its result is ignored.
  void TearDown() override {
    ::umount(folder.c_str());
    fs::permissions(folder, fs::perms::owner_all);
    fs::remove_all(folder);
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  fs::path folder;
  FakeDialogs dialogs;
};

TEST_F(SaveToFileTest, WritesTheChosenFileWholeAndReplacesAnOldOne) {
  const fs::path path = folder / "text.txt";
  // Longer than the new text, so a write that did not truncate would leave a tail behind and fail
  // the comparison below.
  std::ofstream(path) << "an older and much longer text";
  dialogs.saveAnswer = path.string();
  EXPECT_TRUE(SaveToChosenFile(dialogs, kSaveText, "CQ DE DL1ABC\n"));
  EXPECT_EQ(read(path), "CQ DE DL1ABC\n");
  EXPECT_EQ(dialogs.saveTitles, std::vector<std::string>{"Save Text"});
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SaveToFileTest, CancelledDialogWritesNothing) {
  EXPECT_FALSE(SaveToChosenFile(dialogs, kSavePicture, "png"));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_TRUE(dialogs.messages.empty());
}

// A real read-only folder: a small tmpfs remounted read-only where the test may mount (root),
// else a folder without write permission (an ordinary user).
TEST_F(SaveToFileTest, FolderThatCannotBeWrittenIsToldAndLeftAsItWas) {
  const bool mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
  // Written after the mount, because a file created before it would be hidden beneath the tmpfs,
  // and before the folder turns read-only.
  const fs::path previous = folder / "spectrum.csv";
  std::ofstream(previous) << "an earlier table\n";
  if (mounted) {
    ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  } else {
    // Root bypasses permission bits, so the chmod below would not make the save fail.
    if (::geteuid() == 0) GTEST_SKIP() << "root that may not mount writes into any folder";
    // Read and execute stay set so that the checks at the end can still list the folder and open
    // the old file.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
  // One name exists already and one does not, so both replacing and creating are refused.
  for (const char* name : {"spectrum.csv", "new.csv"}) {
    dialogs.messages.clear();
    dialogs.saveAnswer = (folder / name).string();
    EXPECT_FALSE(SaveToChosenFile(dialogs, kSaveSpectrum, "1,2\n"));
    ASSERT_EQ(dialogs.messages.size(), 1u) << name;
    const std::string& message = dialogs.messages[0];
    EXPECT_NE(message.find(dialogs.saveAnswer->c_str()), std::string::npos) << message;
    EXPECT_TRUE(message.find("Read-only file system") != std::string::npos ||
                message.find("Permission denied") != std::string::npos)
        << message;
  }
  // Listing the whole folder also catches a partial or temporary file left by a failed save.
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path());
  EXPECT_EQ(left, std::vector<fs::path>{previous});
  EXPECT_EQ(read(previous), "an earlier table\n");
}

}  // namespace
}  // namespace sv
