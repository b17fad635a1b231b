/*
 * Matches a wanted font name against the installed ones, ignoring letter case. If the name itself
 * is not found, words inside it select one of three candidate lists, and that list is searched
 * from its front. The order of the word tests and of the candidates decides the result.
 */
#include "windows/font_fallback.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace sv {

namespace {

enum class Look { Sans, Serif, Fixed };

// Metric-compatible fonts first, then the fonts most Linux desktops ship.
constexpr std::array<std::string_view, 6> kSans = {"Liberation Sans", "Arimo",       "DejaVu Sans",
                                                   "Noto Sans",       "Nimbus Sans", "FreeSans"};
constexpr std::array<std::string_view, 6> kSerif = {
    "Liberation Serif", "Tinos", "DejaVu Serif", "Noto Serif", "Nimbus Roman", "FreeSerif"};
constexpr std::array<std::string_view, 6> kFixed = {"Liberation Mono",  "Cousine",
                                                    "DejaVu Sans Mono", "Noto Sans Mono",
                                                    "Nimbus Mono PS",   "FreeMono"};

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which bytes from 0x80 up can be where char is signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

Look LookOf(const std::string& name) {
  const std::string lower = Lower(name);
  const auto has = [&lower](std::string_view word) {
    return lower.find(word) != std::string::npos;
  };
  // Fixed pitch is tested first because such names can hold other words too: "DejaVu Sans Mono"
  // contains both "sans" and "mono" and must come out as Fixed.
  for (const char* word :
       {"mono", "courier", "console", "consolas", "fixed", "terminal", "typewriter"})
    if (has(word)) return Look::Fixed;
  // This must come before the "serif" test: "MS Sans Serif" contains both words and is a sans
  // serif font.
  if (has("sans") || has("gothic")) return Look::Sans;
  for (const char* word : {"serif", "roman", "times", "georgia", "garamond", "book"})
    if (has(word)) return Look::Serif;
  // A name with none of these words, such as "Arial", counts as sans serif.
  return Look::Sans;
}

// The result points into `installed`, so it holds only while that vector lives unchanged; null
// means not found.
const std::string* FindInstalled(std::string_view family,
                                 const std::vector<std::string>& installed) {
  const std::string lower = Lower(family);
  const auto found = std::find_if(installed.begin(), installed.end(),
                                  [&lower](const std::string& f) { return Lower(f) == lower; });
  return found == installed.end() ? nullptr : &*found;
}

}  // namespace

std::string FallbackFamily(const std::string& wanted, const std::vector<std::string>& installed) {
  // Returns the installed spelling: "courier new" gives "Courier New" when that is installed.
  if (const std::string* same = FindInstalled(wanted, installed)) return *same;
  const Look look = LookOf(wanted);
  const auto& candidates = look == Look::Fixed ? kFixed : look == Look::Serif ? kSerif : kSans;
  // The outer loop runs over the candidates, so their order decides, not the order of `installed`.
  for (const std::string_view candidate : candidates)
    if (const std::string* found = FindInstalled(candidate, installed)) return *found;
  return wanted;
}

}  // namespace sv
