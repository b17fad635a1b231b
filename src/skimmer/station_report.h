// The headless skimmer's report: one line per station (or QSO channel), by pitch, as text for
// a reader or as a tab-separated table with the header row pitch_hz, call, wpm, snr_db, text.
#pragma once

#include <string>
#include <vector>

#include "skimmer/station_log.h"

namespace sv::skimmer {

enum class ReportFormat { Text, Tsv };

std::string StationReport(const std::vector<StationEntry>& stations, ReportFormat format);

}  // namespace sv::skimmer
