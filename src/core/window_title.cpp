/*
 * Searches the titles in two passes, so that an exact match late in the list beats an earlier
 * prefix match.
 */
#include "core/window_title.h"

namespace sv {

std::optional<size_t> PickWindowByTitle(const std::vector<std::string>& titles,
                                        const std::string& title) {
  for (size_t i = 0; i < titles.size(); ++i)
    if (titles[i] == title) return i;
  for (size_t i = 0; i < titles.size(); ++i)
    if (titles[i].starts_with(title)) return i;
  return std::nullopt;
}

}  // namespace sv
