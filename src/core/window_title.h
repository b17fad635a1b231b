// Which of the desktop's top-level windows a title names: the window whose title is exactly the
// text wins; otherwise the first one whose title begins with it, so a logger that adds a file
// name or a status to its caption is still found.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sv {

// Index into `titles` (in the desktop's order) of the window to activate; nullopt when none
// matches. Titles compare case-sensitively.
std::optional<size_t> PickWindowByTitle(const std::vector<std::string>& titles,
                                        const std::string& title);

}  // namespace sv
