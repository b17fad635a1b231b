// Which installed font shows a text whose font the desktop lacks. Files written on Windows name
// its fonts ("MS Sans Serif", "Courier New"); the name stays stored as it is, and the text is
// shown in the installed font that looks most like it.
#pragma once

#include <string>
#include <vector>

namespace sv {

// The family to show for `wanted`: the installed family of that name (in any letter case);
// else the first installed one of the fonts that resemble it (sans serif, serif or fixed
// pitch, judged from the name); else `wanted` itself, left to the desktop's own substitution.
std::string FallbackFamily(const std::string& wanted, const std::vector<std::string>& installed);

}  // namespace sv
