/*
 * Works out the per-user data folder from the environment, with the password database as the last
 * resort, creates it and moves the process into it. Results pass between the functions as text: an
 * empty folder means that no home was found, an empty error means success.
 */
#include "platform/data_home.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sv {

namespace {

bool IsAbsolute(const char* path) {
  return path && path[0] == '/';
}

std::string AccountHome() {
  const passwd* account = ::getpwuid(::getuid());
  return account && IsAbsolute(account->pw_dir) ? account->pw_dir : "";
}

}  // namespace

std::string DataHomeFolder(const char* xdgDataHome, const char* home) {
  if (IsAbsolute(xdgDataHome)) return std::string(xdgDataHome) + "/sonavista";
  const std::string base = IsAbsolute(home) ? home : AccountHome();
  if (base.empty()) return "";
  return base + "/.local/share/sonavista";
}

std::string EnterFolder(const std::string& folder) {
  if (folder.empty()) return "no home folder";
  // Each missing component in turn, from the top, so that a parent that is a file or cannot be
  // written names the real reason.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    // The search starts after the root slash: "/home/u" gives "/home" and then, with no slash
    // left, the whole path.
    const std::string part = folder.substr(0, slash);
    // A plain file also answers EEXIST; the next mkdir or the final chdir then fails on it.
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
    if (slash == std::string::npos) break;
  }
  if (::chdir(folder.c_str()) != 0) return std::strerror(errno);
  return "";
}

std::string EnterDataHome() {
  const std::string folder = DataHomeFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  const std::string error = EnterFolder(folder);
  if (error.empty()) return "";
  return "cannot use the folder " + (folder.empty() ? std::string("for the settings") : folder) +
         ": " + error;
}

}  // namespace sv
