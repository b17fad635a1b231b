// The decoded-text log. The pane keeps only its last few hundred characters; with "Log decoded
// text" checked, every character the decoders write is also appended, as it comes, to a file of
// the day in the working folder: "Sonavista-YYYY-MM-DD.log", UTF-8. The program's name tells
// whose file it is beside the others in the folder, the ISO date keeps the files in date order
// when sorted by name, and ".log" marks a file that only ever grows. A later run, or the box
// checked again, goes on in the same file, on a new line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/controls.h"

namespace sv {

// The local date now, "YYYY-MM-DD".
std::string LocalDate();

// "Sonavista-2026-12-16.log" for "2026-12-16".
std::string DecodedTextLogName(std::string_view date);
// "Sonavista-spots-2026-12-16.txt": the spot lines the skimmer served, one a line.
std::string SpotLogName(std::string_view date);

// What a log of the day holds: its file's name, and the words a failure is told in.
struct DayLogKind {
  std::string (*fileName)(std::string_view date);
  const char* what;  // "the decoded text"
  const char* box;   // the check box's caption
};
constexpr DayLogKind kDecodedTextKind{DecodedTextLogName, "the decoded text", "Log decoded text"};
constexpr DayLogKind kSpotLogKind{SpotLogName, "the spots", "Log spots"};

class DecodedTextLog {
 public:
  // `tell` shows the user a failure; the shell decides when (not in the middle of a block).
  DecodedTextLog(std::string folder, std::function<void(const std::string&)> tell,
                 std::function<std::string()> today = LocalDate,
                 DayLogKind kind = kDecodedTextKind);

  // Logs while `box` is checked. Checking it opens the day's file at once, so a folder that
  // cannot be written is told at the click rather than at the first character.
  void follow(CheckBox& box);
  bool logging() const { return box_ && box_->checked(); }

  // Appends `text` to the day's file while logging. A failure unchecks the box and is told once:
  // nothing more is tried until the user checks the box again.
  void append(std::u16string_view text);

 private:
  // Writes `bytes` at the end of the file of `path`, starting a new line first when this is the
  // first write of a session into a file that does not end with one; empty or the reason.
  std::string write(const std::string& path, std::string_view bytes);
  void fail(const std::string& path, const std::string& reason);

  std::string folder_;
  std::function<void(const std::string&)> tell_;
  std::function<std::string()> today_;
  DayLogKind kind_;
  CheckBox* box_ = nullptr;
  std::string sessionPath_;  // the file this session has written to; empty before the first
};

}  // namespace sv
