/*
 * Checks font names and sizes, stores those it accepts and refreshes the views only when the
 * stored value changes.
 */
#include "windows/text_area.h"

#include <cmath>

namespace sv {

bool UsableFontName(std::string_view name) {
  if (name.empty() || name.size() > kMaxFontNameBytes) return false;
  // Without the cast, bytes of UTF-8 letters from 0x80 up would be negative where char is signed
  // and be refused as control characters.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

bool UsableFontSize(double points) {
  return std::isfinite(points) && points >= kMinFontPoints && points <= kMaxFontPoints;
}

bool TextArea::setFontName(const std::string& name) {
  if (!UsableFontName(name)) return false;
  if (name == font_.family) return true;
  font_.family = name;
  refreshViews();
  return true;
}

bool TextArea::setFontSize(double points) {
  if (!UsableFontSize(points)) return false;
  const auto size = static_cast<float>(points);  // the size is single precision, as stored
  // Compared after narrowing: 8.1 as a double differs from the stored float, so comparing `points`
  // would refresh on every call.
  if (size == font_.pointSize) return true;
  font_.pointSize = size;
  refreshViews();
  return true;
}

}  // namespace sv
