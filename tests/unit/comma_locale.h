// A process locale that writes a decimal comma, as much of Europe's desktops hand the program
// (Qt adopts the user's locale at start). A small locale with only that comma is built for the
// test, so the test needs no installed language locale, only localedef (Debian package: locales).
#pragma once

#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace sv {

class CommaLocale {
 public:
  CommaLocale()
      : folder_(std::filesystem::temp_directory_path() /
                ("sv_comma_locale." + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "comma") << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\n"
                                        "grouping 3;3\nEND LC_NUMERIC\n";
    const std::string build = "localedef -c -i " + (folder_ / "comma").string() +
                              " -f ANSI_X3.4-1968 " + (folder_ / "xx_XX").string() + " 2>/dev/null";
    const bool built =
        std::system(build.c_str()) == 0 || std::filesystem::exists(folder_ / "xx_XX");
    ::setenv("LOCPATH", folder_.c_str(), 1);
    active_ = built && ::setlocale(LC_NUMERIC, "xx_XX") != nullptr;
  }
  ~CommaLocale() {
    ::setlocale(LC_NUMERIC, "C");
    ::unsetenv("LOCPATH");
    std::filesystem::remove_all(folder_, ignored_);
  }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // False when no locale could be built; the caller skips.
  bool active() const { return active_; }
  static constexpr const char* kSkipReason =
      "localedef could not build a locale (Debian package: locales)";

 private:
  std::filesystem::path folder_;
  std::error_code ignored_;
  bool active_ = false;
};

}  // namespace sv
