// What the skimmer tells the spot service each time it hears a station send its call.
#pragma once

#include <string>

namespace sv {

// Where the call stood in what the station sent.
enum class CallContext {
  Plain,     // sent twice, or otherwise confirmed, but neither after CQ nor after DE
  AfterCq,   // "CQ CQ DE G4XYZ", "CQ TEST G4XYZ": the station is calling
  AfterDe,   // "DL1ABC DE G4XYZ": the station gave its own call in a QSO
  Exchange,  // in a contest exchange ("G4XYZ 5NN 14")
};

struct HeardCall {
  double pitchHz = 0;  // audio pitch of the station's tone
  std::string call;    // as the skimmer decoded it, upper case
  CallContext context = CallContext::Plain;
  double wpm = 0;
  double snrDb = 0;
  double seconds = 0;  // sample time of the call's last character, from the start of the stream
};

}  // namespace sv
