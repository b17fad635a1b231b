/*
 * Turns the window's settings into text and back by walking two tables, the standard lines and
 * then the extension lines. A value is known only by its position, so writing and applying must
 * use the same order.
 */
#include "settings/settings_file.h"

#include <fstream>

#include "core/safe_file.h"
#include "settings/field_reader.h"
#include "settings/settings_lines.h"

namespace sv {

namespace {

// The program writes well under a kilobyte; a larger file is read up to here, as if it ended.
constexpr std::streamsize kMostBytesRead = 1 << 20;

}  // namespace

std::string SettingsText(const SettingsTarget& target) {
  std::string text;
  for (const auto lines : {StandardLines(), ExtensionLines()})
    for (const SettingsLine& line : lines) text += line.write(target) + "\r\n";
  return text;
}

void ApplySettings(std::string_view contents, SettingsTarget& target) {
  const std::vector<std::string> fields =
      ReadFields(contents, StandardLines().size() + ExtensionLines().size());
  for (size_t i = 0; i < fields.size(); ++i) {
    const SettingsLine& line = i < StandardLines().size()
                                   ? StandardLines()[i]
                                   : ExtensionLines()[i - StandardLines().size()];
    line.apply(target, fields[i]);
  }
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
