/*
 * Writes the stations, lowest pitch first, as tab-separated rows under a header or as aligned
 * lines for reading. Calls and texts are cleaned first, so that each station stays on one line.
 */
#include "skimmer/station_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sv::skimmer {
namespace {

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A text cell may hold no tab or line break, whatever a decoder ever writes.
std::string Cell(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return text;
}

}  // namespace

std::string StationReport(const std::vector<StationEntry>& stations, ReportFormat format) {
  std::vector<const StationEntry*> byPitch;
  for (const StationEntry& s : stations) byPitch.push_back(&s);
  // Stations of equal pitch keep the order they have in the list.
  std::stable_sort(
      byPitch.begin(), byPitch.end(),
      [](const StationEntry* a, const StationEntry* b) { return a->pitchHz < b->pitchHz; });
  std::string out;
  if (format == ReportFormat::Tsv) out = "pitch_hz\tcall\twpm\tsnr_db\ttext\n";
  // Holds only the short fields, since snprintf cuts what does not fit; the text, which can be far
  // longer, is appended to the string directly.
  char line[160];
  for (const StationEntry* s : byPitch) {
    const std::string text = Cell(Trimmed(s->text));
    if (format == ReportFormat::Tsv) {
      std::snprintf(line, sizeof line, "%.0f\t%s\t%.0f\t", s->pitchHz, Cell(s->call).c_str(),
                    s->wpm);
      out += line;
      // An unknown SNR leaves its cell empty, and the tab after it is still written, so the text
      // stays in the fifth column.
      if (s->snrKnown) {
        std::snprintf(line, sizeof line, "%.0f", s->snrDb);
        out += line;
      }
      out += "\t" + text + "\n";
    } else {
      std::snprintf(line, sizeof line, "%6.0f Hz  %-12s %3.0f WPM  ", s->pitchHz,
                    s->call.empty() ? "-" : Cell(s->call).c_str(), s->wpm);
      out += line;
      // Both forms are nine characters wide for usual values, as in " +12 dB  ", so the texts line
      // up.
      if (s->snrKnown)
        std::snprintf(line, sizeof line, "%+4.0f dB  ", s->snrDb);
      else
        std::snprintf(line, sizeof line, "   ? dB  ");
      out += line + text + "\n";
    }
  }
  return out;
}

}  // namespace sv::skimmer
