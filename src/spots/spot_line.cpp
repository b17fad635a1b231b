/*
 * Builds a spot's text from left to right, padding each field by the length of the line so far.
 * The frequency is set first, and any overrun it causes is carried on to the time column. Numbers
 * are clamped or wrapped before printing so that they fit their columns.
 */
#include "spots/spot_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace sv {

namespace {

constexpr size_t kFrequencyEnd = 24;  // column the frequency ends in
constexpr size_t kCallWidth = 15;     // columns 27 to 41
constexpr size_t kTimeColumn = 71;

// Right-aligned in `width` columns; a longer text takes the room it needs.
std::string RightAligned(int value, size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string LeftAligned(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

std::string OneDecimal(double value) {
  char text[64];
  // Rounding first sends halves away from zero: 14025.25 becomes 140253 tenths and prints as
  // 14025.3, where to_chars alone would round the tie to 14025.2.
  const auto end = std::to_chars(text, text + sizeof text, std::round(value * 10) / 10,
                                 std::chars_format::fixed, 1);
  // A value with too many digits for the buffer gives "0.0".
  return end.ec == std::errc() ? std::string(text, end.ptr) : std::string("0.0");
}

std::string UtcTimeText(int minuteOfDay) {
  // The second modulo brings negative minutes into the day: -1 becomes 1439, printed as 2359Z.
  const int minute = ((minuteOfDay % 1440) + 1440) % 1440;
  char text[8];
  std::snprintf(text, sizeof text, "%02d%02dZ", minute / 60, minute % 60);
  return text;
}

std::string SpotLine(const Spot& spot, SpotDialect dialect) {
  std::string line = "DX de " + spot.spotter + "-#:";
  const std::string khz = OneDecimal(spot.khz);
  // At least one blank between the colon and the frequency.
  const size_t pad =
      line.size() + 1 + khz.size() <= kFrequencyEnd ? kFrequencyEnd - line.size() - khz.size() : 1;
  line.append(pad, ' ');
  line += khz;
  // The padding makes the line at least 24 long, so this unsigned difference cannot wrap. Spotter
  // DL1ABC/P at 14025.3 gives 17 + 1 + 7 = 25, a shift of 1.
  const size_t shift = line.size() - kFrequencyEnd;  // columns pushed right by a long spotter
  line += "  " + LeftAligned(spot.call, kCallWidth);
  if (dialect == SpotDialect::Cluster) line += "CW   ";
  line += RightAligned(std::clamp(spot.snrDb, -99, 999), 3) + " dB ";
  line += RightAligned(std::clamp(spot.wpm, 0, 999), 3) + " WPM  ";
  line += spot.mark == SpotMark::Cq ? "CQ" : spot.mark == SpotMark::De ? "DE" : "  ";
  const size_t timeAt = kTimeColumn - 1 + shift;
  line.append(line.size() < timeAt ? timeAt - line.size() : 1, ' ');
  line += UtcTimeText(spot.minuteOfDay);
  return line;
}

std::string SettReply(double lowKhz, double highKhz) {
  return "SETT: vlNormal " + OneDecimal(lowKhz) + "-" + OneDecimal(highKhz);
}

}  // namespace sv
