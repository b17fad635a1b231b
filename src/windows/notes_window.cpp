#include "windows/notes_window.h"

#include <cmath>
#include <fstream>

#include "core/safe_file.h"
#include "windows/notes_file.h"

namespace sv {

namespace {

// The file holds four short lines; anything past this is not read.
constexpr std::streamsize kMaxNotesFileBytes = 64 * 1024;

// A stored edge is used when it is not negative; single precision, as the file holds it.
bool UsableEdge(const std::optional<double>& edge) {
  return edge && *edge >= 0 && std::isfinite(static_cast<float>(*edge));
}

}  // namespace

NotesWindow::NotesWindow(Dialogs& dialogs, std::string path, std::ostream& errors)
    : dialogs_(dialogs), path_(std::move(path)), errors_(errors) {
  form.Command2.onClick = [this] { form.Text1.setText(""); };
  form.Command1.onClick = [this] { Unload(); };
  form.FNT.onClick = [this] { FNT_Click(); };
}

void NotesWindow::NT_Click() {
  if (!loaded_) Load();
  form.NotesF.setVisible(true);
}

void NotesWindow::Load() {
  // A newly loaded window starts from its design: empty text, design font, the system's place.
  form.Text1.setText("");
  form.Text1.setFontName(kNotesDesignFont.family);
  form.Text1.setFontSize(kNotesDesignFont.pointSize);
  form.placement = {};
  ReadNotesFile();
  loaded_ = true;
}

void NotesWindow::ReadNotesFile() {
  std::ifstream file(path_, std::ios::binary);
  if (!file) return;
  std::string bytes(static_cast<size_t>(kMaxNotesFileBytes), '\0');
  file.read(bytes.data(), kMaxNotesFileBytes);
  bytes.resize(static_cast<size_t>(file.gcount()));

  const NotesFileLines lines = ParseNotesFile(bytes);
  if (UsableEdge(lines.left)) {
    form.NotesF.setLeft(static_cast<float>(*lines.left));
    form.placement.leftChosen = true;
  }
  if (UsableEdge(lines.top)) {
    form.NotesF.setTop(static_cast<float>(*lines.top));
    form.placement.topChosen = true;
  }
  // A name or size the text box cannot take leaves the font as it is.
  if (lines.fontName) form.Text1.setFontName(*lines.fontName);
  if (lines.fontSize) form.Text1.setFontSize(*lines.fontSize);
}

void NotesWindow::Unload() {
  if (!loaded_) return;
  loaded_ = false;
  WriteNotesFile();
  form.NotesF.setVisible(false);
}

void NotesWindow::WriteNotesFile() {
  const Rect& place = form.NotesF.rect();
  const std::string error =
      ReplaceFile(path_, FormatNotesFile(place.x, place.y, form.Text1.font()));
  if (!error.empty()) errors_ << "sonavista: cannot write " << path_ << ": " << error << "\n";
}

void NotesWindow::FNT_Click() {
  const FontChoice preset = form.Text1.font();
  const std::optional<FontChoice> chosen = dialogs_.chooseFont(preset);
  if (!chosen) return;  // cancelled: the font stays as it was
  // Only the name and the size are taken; style, effects and colour are not.
  form.Text1.setFontName(chosen->family);
  form.Text1.setFontSize(chosen->pointSize);
}

}  // namespace sv
