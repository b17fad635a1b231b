// The spot service: what the skimmer hears, at the rig's RF frequency, to the spot server and the
// spot log. It follows the Skimmer window's spot panel (SpotForm): each change of a box takes
// effect at once, a box that holds nothing usable is told in the panel's status line.
//
// The Skimmer window wires it in with a few lines:
//   SpotService spots(display.spotForm, {rig, server, UtcMinuteNow, tellUser}, ".");
//   skimmer listener:  spots.heard(call);           every heard call
//   once a second:     spots.tick();                the rig's state to the status line
//   station list:      spots.rfKhz(pitchHz);        the RF column, while a dial is known
//   band changed:      spots.setAudioBand(lo, hi);  for the Aggregator's SKIMMER/SETT
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/decoded_text_log.h"
#include "core/spot_form.h"
#include "spots/heard_call.h"
#include "spots/rig_port.h"
#include "spots/spot_config.h"
#include "spots/spot_maker.h"
#include "spots/spot_server_port.h"

namespace sv {

// The UTC minute of the day now.
int UtcMinuteNow();

struct SpotServicePorts {
  RigPort& rig;
  SpotServerPort& server;
  std::function<int()> utcMinute = UtcMinuteNow;
  // A failure the user must see at once (the spot log cannot be written); the status line shows
  // the rest.
  std::function<void(const std::string&)> tell;
};

class SpotService {
 public:
  // `logFolder` is where "Log spots" writes (the working folder).
  SpotService(SpotForm& form, SpotServicePorts ports, std::string logFolder);
  ~SpotService();
  SpotService(const SpotService&) = delete;
  SpotService& operator=(const SpotService&) = delete;

  // A call the skimmer heard: a spot to the server and the log, unless the rule holds it back.
  void heard(const HeardCall& call);
  // Reads the rig's last poll into the status line; call about once a second.
  void tick();
  // The RF frequency in kHz of a station at `pitchHz`, while a dial is known.
  std::optional<double> rfKhz(double pitchHz) const;
  // The audio band the skimmer covers, for the Aggregator's question about the skimmed band.
  void setAudioBand(double lowHz, double highHz);

  const std::string& status() const { return form_.lblSpotStatus.caption(); }

 private:
  void apply();
  std::optional<DialReading> dial() const;
  void refreshStatus();
  void refreshSettReply();

  SpotForm& form_;
  SpotServicePorts ports_;
  DecodedTextLog log_;
  SpotConfig config_;
  SpotMaker maker_;
  std::string serverError_;
  bool serving_ = false;
  ServerSetup served_;
  double bandLowHz_ = 150, bandHighHz_ = 2700;
};

}  // namespace sv
