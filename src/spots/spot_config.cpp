/*
 * Turns the text and choices of the settings form into a SpotConfig. Numbers pass through
 * NumberIn, which leans on PlainNumber for the syntax and adds the range check. A refused entry
 * does not stop the reading: the rest of the form is still read, and the field concerned keeps its
 * default or its part is switched off. Most refusals also add a line to the config's problems, for
 * the user to read.
 */
#include "spots/spot_config.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "spots/cluster_session.h"

namespace sv {

namespace {

// The box's number when it lies in [low, high]; else a problem line and nullopt.
std::optional<double> NumberIn(const TextBox& box, const std::string& caption, double low,
                               double high, std::vector<std::string>& problems) {
  // Both bounds are allowed. The message prints them as whole numbers, so a speed of 200 yields
  // "Speed" takes a number from 300 to 1000000.
  const std::optional<double> value = PlainNumber(box.text());
  if (value && *value >= low && *value <= high) return value;
  problems.push_back("\"" + caption + "\" takes a number from " + std::to_string(int(low)) +
                     " to " + std::to_string(int(high)) + ".");
  return std::nullopt;
}

}  // namespace

// Accepts an optional sign, digits and at most one point, with spaces around but not within.
// Exponents, "inf" and "nan" are refused by the character test, which from_chars alone would let
// through.
std::optional<double> PlainNumber(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  const size_t end = text.find_last_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  const std::string number = text.substr(start, end - start + 1);
  bool digit = false, point = false;
  for (size_t i = 0; i < number.size(); ++i) {
    const char c = number[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else if (!((c == '-' || c == '+') && i == 0)) {
      return std::nullopt;
    }
  }
  // A lone sign or point has no digit and is refused. The length limit applies after the outer
  // spaces are gone.
  if (!digit || number.size() > 20) return std::nullopt;
  // from_chars reads a decimal point whatever the process's locale, and takes no "+".
  double value = 0;
  // Skipping the plus cannot let "+-5" in, since a sign is accepted only at index 0.
  const char* first = number.data() + (number[0] == '+' ? 1 : 0);
  const auto read = std::from_chars(first, number.data() + number.size(), value);
  if (read.ec != std::errc() || read.ptr != number.data() + number.size()) return std::nullopt;
  return value;
}

// Drops every space, inner ones too, and raises letters before the login rule is applied: "g4
// xyz/p" becomes "G4XYZ/P".
std::optional<std::string> SpotterCall(const std::string& text) {
  std::string call;
  for (const char c : text)
    if (c != ' ') call += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  if (!IsLoginCall(call)) return std::nullopt;
  return call;
}

SpotConfig ReadSpotConfig(const SpotForm& form) {
  SpotConfig config;
  auto& problems = config.problems;

  // A negative list index is read as entry 0.
  switch (static_cast<RigKind>(std::max(form.cboRig.listIndex(), 0))) {
    case RigKind::None:
      break;
    case RigKind::Rigctld:
      config.rig.kind = RigTarget::Kind::Rigctld;
      config.rig.address = form.txtRigHost.text();
      // An address of spaces only turns the rig off, so nothing is followed without a host.
      if (config.rig.address.find_first_not_of(' ') == std::string::npos) {
        problems.push_back("\"rigctld at\" needs host:port, such as localhost:4532.");
        config.rig.kind = RigTarget::Kind::None;
      }
      break;
    case RigKind::Model:
      config.rig.kind = RigTarget::Kind::Model;
      config.rig.device = form.txtRigDevice.text();
      // Without a valid model number there is no rig to open, so the kind goes back to None.
      if (const auto model = NumberIn(form.txtRigModel, "Model", 1, 99999, problems))
        config.rig.model = static_cast<int>(*model);
      else
        config.rig.kind = RigTarget::Kind::None;
      // A refused speed adds a problem but leaves the rig on, with the baud rate it had by
      // default.
      if (const auto baud = NumberIn(form.txtRigSpeed, "Speed", 300, 1000000, problems))
        config.rig.baud = static_cast<int>(*baud);
      break;
  }

  if (const auto pitch = NumberIn(form.txtCwPitch, "CW pitch Hz", 100, 3000, problems))
    config.cwPitchHz = *pitch;

  // A blank dial box is no mistake: handDial stays unset and no problem is added.
  if (form.txtDialKhz.text().find_first_not_of(' ') != std::string::npos) {
    if (const auto khz = NumberIn(form.txtDialKhz, "Dial kHz", 1, 100000000, problems)) {
      const RigMode modes[] = {RigMode::CW, RigMode::CWR, RigMode::USB, RigMode::LSB};
      // The clamp keeps the index inside the four modes, whatever the box returns.
      const int mode = std::clamp(form.cboDialMode.listIndex(), 0, 3);
      // The box is in kHz and the reading in Hz: 14025.5 becomes 14025500. No CW pitch is given,
      // so RfFrequencyHz falls back on the setting passed to it.
      config.handDial = DialReading{*khz * 1000, modes[mode], std::nullopt};
    }
  }

  config.serve = form.chkSpotServer.checked();
  if (const auto port = NumberIn(form.txtSpotPort, "Port", 1, 65535, problems);
      port && *port == std::floor(*port))
    config.server.port = static_cast<int>(*port);
  config.server.allowOthers = form.chkAllowOthers.checked();
  config.server.dialect = form.cboDialect.listIndex() == static_cast<int>(DialectEntry::Aggregator)
                              ? SpotDialect::Aggregator
                              : SpotDialect::Cluster;

  // An empty own call is accepted silently; only text that fails the rule adds a problem.
  if (const auto call = SpotterCall(form.txtOwnCall.text())) {
    config.ownCall = *call;
  } else if (form.txtOwnCall.text().find_first_not_of(' ') != std::string::npos) {
    problems.push_back(
        "\"Own call\" takes letters, digits and / only, at most 12; spots go out "
        "as NOCALL.");
  }
  // Must come after the own call is settled, as the node name is built from it: G4XYZ serves as
  // "G4XYZ-#".
  config.server.node = config.ownCall + "-#";

  if (const auto minutes =
          NumberIn(form.txtRespotMinutes, "Re-spot after minutes", 0, 1440, problems))
    config.respotMinutes = *minutes;
  return config;
}

}  // namespace sv
