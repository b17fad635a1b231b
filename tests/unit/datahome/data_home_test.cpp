/*
 * Checks how the data folder is chosen from two environment values and how it is then created and
 * made the working folder. The choice is tested as a plain function of its arguments, so those
 * cases leave the environment alone. The entering tests change the working folder of the whole
 * process, so the fixture gives each of them a fresh temporary root and returns to the starting
 * folder afterwards.
 */
#include "platform/data_home.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace sv {
namespace {

std::string AccountHome() {
  // Read from the user database rather than from HOME, so the expected fallback does not depend on
  // the environment the tests run in.
  return ::getpwuid(::getuid())->pw_dir;
}

TEST(DataHomeFolderTest, FollowsTheXdgRules) {
  struct Case {
    const char* xdgDataHome;
    const char* home;
    std::string expected;
  };
  const std::string account = AccountHome() + "/.local/share/sonavista";
  const Case cases[] = {
      {"/data", "/home/op", "/data/sonavista"},
      {nullptr, "/home/op", "/home/op/.local/share/sonavista"},
      {"", "/home/op", "/home/op/.local/share/sonavista"},
      // A relative XDG_DATA_HOME is invalid and ignored, not taken from the working folder.
      {"share", "/home/op", "/home/op/.local/share/sonavista"},
      {nullptr, nullptr, account},
      {nullptr, "", account},
      {nullptr, "op", account},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataHomeFolder(c.xdgDataHome, c.home), c.expected)
        << "XDG_DATA_HOME=" << (c.xdgDataHome ? c.xdgDataHome : "(unset)")
        << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

class EnterFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/data_home_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    start_ = std::filesystem::current_path();
  }
  void TearDown() override {
    // Leave the folder before deleting it; otherwise the next test would start in a working folder
    // that no longer exists.
    std::filesystem::current_path(start_);
    std::filesystem::remove_all(root_);
  }
  static unsigned Mode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // Drops the file type bits and keeps the permission, set-id and sticky bits.
    return info.st_mode & 07777;
  }
  std::string root_;
  std::filesystem::path start_;
};

TEST_F(EnterFolderTest, CreatesTheMissingFoldersPrivatelyAndEntersTheFolder) {
  const std::string folder = root_ + "/share/sonavista";
  EXPECT_EQ(EnterFolder(folder), "");
  EXPECT_EQ(std::filesystem::current_path(), folder);
  EXPECT_EQ(Mode(root_ + "/share"), 0700u);
  EXPECT_EQ(Mode(folder), 0700u);
}

TEST_F(EnterFolderTest, KeepsAnExistingFolderAsItIs) {
  const std::string folder = root_ + "/sonavista";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  std::ofstream(folder + "/SpecDisplay.pos") << "kept\r\n";
  // The trailing slash must make no difference to the folder entered.
  EXPECT_EQ(EnterFolder(folder + "/"), "");
  EXPECT_EQ(std::filesystem::current_path(), folder);
  EXPECT_EQ(Mode(folder), 0755u);
  // The relative name is found only because the working folder has changed.
  EXPECT_TRUE(std::filesystem::exists("SpecDisplay.pos"));
}

TEST_F(EnterFolderTest, AFileInTheWayIsReportedAndTheWorkingFolderStays) {
  std::ofstream(root_ + "/share") << "not a folder";
  // The file blocks first as a parent of the wanted folder, then as the folder itself; both give
  // the same message.
  EXPECT_EQ(EnterFolder(root_ + "/share/sonavista"), "Not a directory");
  EXPECT_EQ(EnterFolder(root_ + "/share"), "Not a directory");
  EXPECT_EQ(std::filesystem::current_path(), start_);
}

TEST_F(EnterFolderTest, EnterDataHomeNamesTheFolderWhenItFails) {
  std::ofstream(root_ + "/file") << "not a folder";
  ::setenv("XDG_DATA_HOME", (root_ + "/file").c_str(), 1);
  // The application folder is appended to XDG_DATA_HOME, so the file stands where a parent folder
  // is needed.
  EXPECT_EQ(EnterDataHome(), "cannot use the folder " + root_ + "/file/sonavista: Not a directory");
  ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
  EXPECT_EQ(EnterDataHome(), "");
  EXPECT_EQ(std::filesystem::current_path(), root_ + "/sonavista");
  ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace sv
