/*
 * Appends text to a file named for the day, opening and closing it on each write. The path is
 * worked out anew from the date every time, so a run that passes midnight moves on to a new file.
 * A failed write comes back as a reason, which unchecks the box and so stops further appends. The
 * path remembered after a successful write decides whether a separating newline is still due.
 */
#include "app/decoded_text_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "core/utf8.h"

namespace sv {

std::string LocalDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

std::string DecodedTextLogName(std::string_view date) {
  return "Sonavista-" + std::string(date) + ".log";
}

std::string SpotLogName(std::string_view date) {
  return "Sonavista-spots-" + std::string(date) + ".txt";
}

DecodedTextLog::DecodedTextLog(std::string folder, std::function<void(const std::string&)> tell,
                               std::function<std::string()> today, DayLogKind kind)
    : folder_(std::move(folder)), tell_(std::move(tell)), today_(std::move(today)), kind_(kind) {}

void DecodedTextLog::follow(CheckBox& box) {
  box_ = &box;
  box.onClick = [this] {
    // Forgetting the path makes the next write count as a session's first, so the newline check
    // runs again.
    sessionPath_.clear();
    if (logging()) append(u"");
  };
  if (logging()) append(u"");
}

void DecodedTextLog::append(std::u16string_view text) {
  if (!logging()) return;
  const std::string path = folder_ + "/" + kind_.fileName(today_());
  const std::string error = write(path, Utf16ToUtf8(text));
  if (!error.empty()) fail(path, error);
}

std::string DecodedTextLog::write(const std::string& path, std::string_view bytes) {
  // Read access is needed as well, for the look at the file's last byte.
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return std::strerror(errno);
  struct stat file {};
  if (::fstat(fd, &file) != 0) {
    // Kept before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    return std::strerror(error);
  }
  std::string out;
  // Starts as a newline so that an empty file gets no blank first line.
  char last = '\n';
  // A session's first text goes on a line of its own, after what an earlier session left.
  if (path != sessionPath_ && file.st_size > 0 && ::pread(fd, &last, 1, file.st_size - 1) == 1 &&
      last != '\n')
    out = "\n";
  out += bytes;
  int error = 0;
  std::string_view rest = out;
  while (error == 0 && !rest.empty()) {
    const ssize_t written = ::write(fd, rest.data(), rest.size());
    // An interrupted write is retried; a short one, say 4 of 10 bytes, leaves 6 for the next pass.
    if (written < 0 && errno != EINTR) error = errno;
    if (written > 0) rest.remove_prefix(static_cast<size_t>(written));
  }
  if (error != 0) {
    // A character cut short by a full disk would spoil the file for a reader expecting UTF-8;
    // the reason told is the write's either way.
    [[maybe_unused]] const int cut = ::ftruncate(fd, file.st_size);
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return std::strerror(error);
  sessionPath_ = path;
  return {};
}

void DecodedTextLog::fail(const std::string& path, const std::string& reason) {
  std::error_code ignored;
  const std::filesystem::path shown = std::filesystem::absolute(path, ignored).lexically_normal();
  // The box is set here, since append gets this far only while logging.
  box_->setValue(0);
  tell_(std::string("Cannot write ") + kind_.what + " to \"" + shown.string() + "\": " + reason +
        ". \"" + kind_.box + "\" is now off.");
}

}  // namespace sv
