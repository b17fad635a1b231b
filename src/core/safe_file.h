// Replacing a file so that its previous contents survive any failure: the new contents go to a
// temporary file in the same folder, which is renamed over the target only after a complete,
// flushed write. Settings, notes and saved results all go through here.
#pragma once

#include <string>
#include <string_view>

namespace sv {

// Writes `contents` to `path`. Returns an empty text on success, otherwise the reason in the
// system's words ("Permission denied", "No space left on device"); the target is then untouched
// and no temporary file is left behind.
std::string ReplaceFile(const std::string& path, std::string_view contents);

}  // namespace sv
