// What an amateur call sign looks like: an ITU prefix (a letter other than Q, or a digit 2 to 9
// and a letter, up to three characters), the call area's digits, and a suffix of letters, as
// DL1ABC, 2E0XYZ, 9A1A, 3DA0RU or TM100X; before it optionally a prefix for the country the
// station operates from (EA8/DL1ABC), after it optionally a portable form (/P, /M, /MM, /AM,
// /A, /QRP, /QRPP, /3). Serial numbers, reports and Q-codes of a contest exchange (5NN, 599,
// QRZ, TU) are not call signs.
#pragma once

#include <string_view>

namespace sv::skimmer {

bool IsCallSign(std::string_view word);

}  // namespace sv::skimmer
