// A short question to the sound server: is it there, and which input is its default?
#pragma once

#include <string>

namespace sv {

struct PulseServerInfo {
  bool reachable = false;         // a PulseAudio (or PipeWire-Pulse) server answered
  std::string defaultSourceName;  // e.g. "alsa_input.usb-...", empty when it has none
};

// Asks the server the desktop's sound clients use (PULSE_SERVER, the user's runtime folder,
// ...) for its default source. Never starts a server; gives up after `timeoutMs` when the
// server does not answer.
PulseServerInfo QueryPulseServer(int timeoutMs = 1000);

}  // namespace sv
