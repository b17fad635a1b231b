// A spot as a DX-cluster line. Loggers read these lines by column (tlf takes the frequency from
// column 17 on and the call from column 27, tlf and xdx the time from column 71), so every field
// has a fixed width:
//
//   DX de DL1ABC-#:  14025.3  G4XYZ          CW    18 dB  25 WPM  CQ      1422Z
//   1     7       15      24  27             42   47-49  54-56   63      71
//
// The frequency ends in column 24 while the spotter's field ("DL1ABC-#") has at most 9
// characters; a longer one pushes the rest of the line right, as clusters do. The Aggregator
// dialect, which feeds the Reverse Beacon Network, has no mode column: the SNR follows the call
// field directly; its time stays in column 71.
#pragma once

#include <string>

namespace sv {

enum class SpotDialect { Cluster, Aggregator };

// What the station was doing when it was spotted: calling CQ, or giving its call after DE.
enum class SpotMark { None, Cq, De };

struct Spot {
  std::string spotter;  // the skimmer operator's own call, without "-#"
  double khz = 0;       // RF frequency
  std::string call;     // the station heard
  int snrDb = 0;
  int wpm = 0;
  SpotMark mark = SpotMark::None;
  int minuteOfDay = 0;  // UTC, 0 to 1439
};

// The line, without a line end.
std::string SpotLine(const Spot& spot, SpotDialect dialect);

// The Aggregator's question SKIMMER/SETT answered: "SETT: vlNormal 14000.0-14048.0", the band
// the skimmer covers in kHz.
std::string SettReply(double lowKhz, double highKhz);

// "14025.3": one decimal, rounded, with a decimal point whatever the process's locale.
std::string OneDecimal(double value);

// "1422Z" for minute 862 of the day.
std::string UtcTimeText(int minuteOfDay);

}  // namespace sv
