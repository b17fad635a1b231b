#include "settings/settings_file.h"

#include <algorithm>
#include <fstream>

#include "core/safe_file.h"
#include "settings/field_reader.h"
#include "settings/settings_lines.h"
#include "settings/spot_settings_lines.h"

namespace sv {

namespace {

// The program writes well under a kilobyte; a larger file is read up to here, as if it ended.
constexpr std::streamsize kMostBytesRead = 1 << 20;

// The lines in file order: the window's, then the spot panel's from their fixed line on. Lines
// between them that no code of this build writes stay empty, so that the spot lines keep their
// place for readers that know the lines in between.
std::vector<const SettingsLine*> LinesInOrder() {
  std::vector<const SettingsLine*> lines;
  for (const auto group : {StandardLines(), ExtensionLines()})
    for (const SettingsLine& line : group) lines.push_back(&line);
  lines.resize(std::max(lines.size(), kFirstSpotLine - 1), nullptr);
  for (const SettingsLine& line : SpotLines()) lines.push_back(&line);
  return lines;
}

}  // namespace

std::string SettingsText(const SettingsTarget& target) {
  std::string text;
  for (const SettingsLine* line : LinesInOrder())
    text += (line ? line->write(target) : std::string()) + "\r\n";
  return text;
}

void ApplySettings(std::string_view contents, SettingsTarget& target) {
  const std::vector<const SettingsLine*> lines = LinesInOrder();
  const std::vector<std::string> fields = ReadFields(contents, lines.size());
  for (size_t i = 0; i < fields.size(); ++i)
    if (lines[i]) lines[i]->apply(target, fields[i]);
}

void ReadSettingsFile(const std::string& path, SettingsTarget& target) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return;
  std::string contents(static_cast<size_t>(kMostBytesRead), '\0');
  file.read(contents.data(), kMostBytesRead);
  // A file shorter than the buffer ends the read early, and only the bytes counted are kept;
  // otherwise the zero padding would be parsed as field text.
  contents.resize(static_cast<size_t>(file.gcount()));
  ApplySettings(contents, target);
}

std::string WriteSettingsFile(const std::string& path, const SettingsTarget& target) {
  return ReplaceFile(path, SettingsText(target));
}

}  // namespace sv
