/*
 * Checks that ReplaceFile either puts the complete new content in place or leaves the old file as
 * it was. It returns an empty string on success and the system's error text otherwise. Each test
 * works in its own temporary folder, and real failures are provoked with small mounted file
 * systems or removed permissions.
 */
#include "core/safe_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace sv {
namespace {

class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a literal, because mkdtemp writes the chosen name over the X characters.
    char pattern[] = "/tmp/safe_file_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  // The order matters: a mount left by a skipped or failed test must go first, then write
  // permission returns, and only then can the folder be deleted. Where nothing is mounted, the
  // unmount simply fails and is ignored.
  void TearDown() override {
    ::umount(folder_.c_str());
    ::chmod(folder_.c_str(), 0700);
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  std::string Read(const std::string& path) {
    // Binary mode keeps the bytes as they are; a file that cannot be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Hidden names count as well, so a leftover temporary file is noticed whatever it is called.
  int EntriesInFolder() {
    int count = 0;
    DIR* dir = ::opendir(folder_.c_str());
    while (dirent* entry = ::readdir(dir))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") ++count;
    ::closedir(dir);
    return count;
  }
  std::string folder_;
};

TEST_F(SafeFileTest, WritesANewFileAndReplacesAnOldOne) {
  const std::string path = folder_ + "/SpecDisplay.pos";
  EXPECT_EQ(ReplaceFile(path, "first\r\n"), "");
  EXPECT_EQ(Read(path), "first\r\n");
  // The explicit length of 6 + 1 + 4 = 11 carries the text past its zero byte.
  EXPECT_EQ(ReplaceFile(path, std::string("second\0line", 11)), "");
  EXPECT_EQ(Read(path), std::string("second\0line", 11));
  EXPECT_EQ(EntriesInFolder(), 1);  // no temporary file left behind
}

TEST_F(SafeFileTest, KeepsThePermissionsOfTheFileItReplaces) {
  const std::string path = folder_ + "/NotesF.txt";
  ASSERT_EQ(ReplaceFile(path, "a"), "");
  ::chmod(path.c_str(), 0640);
  ASSERT_EQ(ReplaceFile(path, "b"), "");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits from the mode.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// A real read-only folder: a small tmpfs mounted read-only where the test may mount (root),
// else a folder without write permission (an ordinary user).
TEST_F(SafeFileTest, AReadOnlyFolderLeavesThePreviousFileIntact) {
  const std::string path = folder_ + "/SpecDisplay.pos";
  const bool mounted = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
  // Written after mounting, since the mount hides what the folder held, and before writing is
  // forbidden.
  ASSERT_EQ(ReplaceFile(path, "kept"), "");
  if (mounted) {
    ASSERT_EQ(::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  } else {
    // Permission bits do not stop root, so the fallback would prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root that may not mount writes into any folder";
    ::chmod(folder_.c_str(), 0500);
  }
  const std::string error = ReplaceFile(path, "lost");
  // The first text belongs to the read-only mount, the second to the folder without write
  // permission.
  EXPECT_TRUE(error == "Read-only file system" || error == "Permission denied") << error;
  EXPECT_EQ(Read(path), "kept");
  if (mounted) ::umount(folder_.c_str());
}

TEST_F(SafeFileTest, AFullDiskLeavesThePreviousFileIntact) {
  if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small file system here";
  const std::string path = folder_ + "/SpecDisplay.pos";
  ASSERT_EQ(ReplaceFile(path, "kept"), "");
  // 256 KiB cannot fit into the 64 KiB file system, so writing fails partway.
  EXPECT_EQ(ReplaceFile(path, std::string(256 * 1024, 'x')), "No space left on device");
  EXPECT_EQ(Read(path), "kept");
  // The unfinished new content must not stay behind as a second file.
  EXPECT_EQ(EntriesInFolder(), 1);
  ::umount(folder_.c_str());
}

TEST_F(SafeFileTest, AVanishedFolderIsReported) {
  // The subfolder was never created, and ReplaceFile does not create it.
  EXPECT_EQ(ReplaceFile(folder_ + "/gone/SpecDisplay.pos", "x"), "No such file or directory");
}

}  // namespace
}  // namespace sv
