// The Notes window's file ("NotesF.txt") as the window reads it when it opens. Whatever the file
// holds, the window ends up with a place and a font it can use, and what it writes back at its
// close reads back to the same window: the font name never changes between two openings, and
// the size and the place move by no more than the file's seven significant digits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "adapters/fake_dialogs.h"
#include "fuzz_file.h"
#include "windows/notes_file.h"
#include "windows/notes_window.h"

namespace {

// Equal to the file's seven significant digits; a place below a millionth of a unit is written
// as 0.
bool Close(double a, double b) {
  return std::fabs(a - b) <= 1e-6 * std::fmax(1, std::fmax(std::fabs(a), std::fabs(b)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzFile file(data, size);
  sv::FakeDialogs dialogs;
  std::ostringstream errors;
  sv::NotesWindow first(dialogs, file.path(), errors);
  first.NT_Click();
  const sv::Rect place = first.form.NotesF.rect();
  const sv::FontChoice font = first.form.Text1.font();
  if (!(place.x >= 0 && place.y >= 0 && std::isfinite(place.x) && std::isfinite(place.y)))
    std::abort();
  if (!sv::UsableFontName(font.family) || !sv::UsableFontSize(font.pointSize)) std::abort();

  // The window's own file, as its close would write it, read by the next opening.
  const std::string written = sv::FormatNotesFile(place.x, place.y, font);
  const FuzzFile again(reinterpret_cast<const uint8_t*>(written.data()), written.size());
  sv::NotesWindow second(dialogs, again.path(), errors);
  second.NT_Click();
  const sv::Rect placeAgain = second.form.NotesF.rect();
  const sv::FontChoice fontAgain = second.form.Text1.font();
  if (fontAgain.family != font.family || !Close(fontAgain.pointSize, font.pointSize) ||
      !Close(placeAgain.x, place.x) || !Close(placeAgain.y, place.y))
    std::abort();

  // The reader alone: a line the file does not reach is absent, and so are all after it.
  const sv::NotesFileLines lines =
      sv::ParseNotesFile(std::string_view(reinterpret_cast<const char*>(data), size));
  if ((lines.fontSize && !lines.fontName) || (lines.fontName && !lines.top) ||
      (lines.top && !lines.left))
    std::abort();
  return 0;
}
