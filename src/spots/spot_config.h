// The spot panel's boxes read into values, each checked; a box that holds nothing usable gives
// its default and a line saying what is wrong.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/spot_form.h"
#include "spots/rig_port.h"
#include "spots/spot_server_port.h"

namespace sv {

constexpr double kDefaultCwPitchHz = 600;

struct SpotConfig {
  RigTarget rig;
  double cwPitchHz = kDefaultCwPitchHz;
  std::optional<DialReading> handDial;  // the "Dial kHz" box with its mode, when it holds one
  bool serve = false;
  ServerSetup server;
  std::string ownCall = "NOCALL";
  double respotMinutes = 10;
  std::vector<std::string> problems;
};

SpotConfig ReadSpotConfig(const SpotForm& form);

// A spotter's call as typed: upper case, letters, digits and "/" only, at most 12; else nullopt.
std::optional<std::string> SpotterCall(const std::string& text);

// A decimal number (optional sign, digits, one point) and nothing else but blanks around it.
std::optional<double> PlainNumber(const std::string& text);

}  // namespace sv
