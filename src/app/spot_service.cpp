#include "app/spot_service.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace sv {

int UtcMinuteNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  return utc.tm_hour * 60 + utc.tm_min;
}

namespace {

std::string KhzText(double hz) {
  return OneDecimal(hz / 1000) + " kHz";
}

}  // namespace

SpotService::SpotService(SpotForm& form, SpotServicePorts ports, std::string logFolder)
    : form_(form),
      ports_(std::move(ports)),
      log_(std::move(logFolder), ports_.tell, LocalDate, kSpotLogKind) {
  for (TextBox* box : {&form.txtRigHost, &form.txtRigModel, &form.txtRigDevice, &form.txtRigSpeed,
                       &form.txtCwPitch, &form.txtDialKhz, &form.txtSpotPort, &form.txtOwnCall,
                       &form.txtRespotMinutes})
    box->onChange = [this] { apply(); };
  for (ComboBox* box : {&form.cboRig, &form.cboDialMode, &form.cboDialect})
    box->onClick = [this] { apply(); };
  for (CheckBox* box : {&form.chkSpotServer, &form.chkAllowOthers})
    box->onClick = [this] { apply(); };
  log_.follow(form.chkLogSpots);
  apply();
}

SpotService::~SpotService() {
  for (TextBox* box : {&form_.txtRigHost, &form_.txtRigModel, &form_.txtRigDevice,
                       &form_.txtRigSpeed, &form_.txtCwPitch, &form_.txtDialKhz, &form_.txtSpotPort,
                       &form_.txtOwnCall, &form_.txtRespotMinutes})
    box->onChange = nullptr;
  for (ComboBox* box : {&form_.cboRig, &form_.cboDialMode, &form_.cboDialect})
    box->onClick = nullptr;
  for (CheckBox* box : {&form_.chkSpotServer, &form_.chkAllowOthers, &form_.chkLogSpots})
    box->onClick = nullptr;
  if (serving_) ports_.server.stop();
}

void SpotService::apply() {
  const double respotBefore = config_.respotMinutes;
  config_ = ReadSpotConfig(form_);
  if (config_.respotMinutes != respotBefore) maker_ = SpotMaker(config_.respotMinutes);
  ports_.rig.follow(config_.rig);

  if (!config_.serve) {
    if (serving_) ports_.server.stop();
    serving_ = false;
    serverError_.clear();
  } else if (!serving_ || !(served_ == config_.server)) {
    serverError_ = ports_.server.start(config_.server);
    serving_ = serverError_.empty();
    served_ = config_.server;
  }
  refreshSettReply();
  refreshStatus();
}

std::optional<DialReading> SpotService::dial() const {
  if (config_.rig.kind == RigTarget::Kind::None) return config_.handDial;
  return ports_.rig.status().dial;
}

std::optional<double> SpotService::rfKhz(double pitchHz) const {
  const std::optional<DialReading> now = dial();
  if (!now) return std::nullopt;
  const std::optional<double> hz = RfFrequencyHz(*now, pitchHz, config_.cwPitchHz);
  if (!hz) return std::nullopt;
  return *hz / 1000;
}

void SpotService::heard(const HeardCall& call) {
  const std::optional<DialReading> now = dial();
  if (!now) return;  // without a dial, a spot would carry no frequency a logger can use
  const std::optional<Spot> spot =
      maker_.make(call, *now, config_.cwPitchHz, config_.ownCall, ports_.utcMinute());
  if (!spot) return;
  const std::string line = SpotLine(*spot, config_.server.dialect);
  if (serving_) ports_.server.publish(line);
  if (log_.logging()) {
    const std::string text = line + "\n";
    log_.append(std::u16string(text.begin(), text.end()));
  }
}

void SpotService::setAudioBand(double lowHz, double highHz) {
  bandLowHz_ = std::min(lowHz, highHz);
  bandHighHz_ = std::max(lowHz, highHz);
  refreshSettReply();
}

void SpotService::refreshSettReply() {
  const std::optional<DialReading> now = dial();
  const auto low = now ? RfFrequencyHz(*now, bandLowHz_, config_.cwPitchHz) : std::nullopt;
  const auto high = now ? RfFrequencyHz(*now, bandHighHz_, config_.cwPitchHz) : std::nullopt;
  if (low && high)
    ports_.server.setSettReply(
        SettReply(std::min(*low, *high) / 1000, std::max(*low, *high) / 1000));
  else
    ports_.server.setSettReply("SETT: vlNormal");  // no dial known: no band to tell
}

void SpotService::tick() {
  refreshSettReply();
  refreshStatus();
}

void SpotService::refreshStatus() {
  std::string text;
  if (config_.rig.kind != RigTarget::Kind::None) {
    const RigStatus rig = ports_.rig.status();
    if (rig.dial)
      text = "Rig: " + KhzText(rig.dial->dialHz) + " " + std::string(RigModeName(rig.dial->mode)) +
             ".";
    else
      text = rig.message.empty() ? std::string("Rig: connecting...") : rig.message;
    if (rig.dial && rig.dial->mode == RigMode::Other) text += " Spots need CW, CWR, USB or LSB.";
  } else if (config_.handDial) {
    text = "Dial: " + KhzText(config_.handDial->dialHz) + " " +
           std::string(RigModeName(config_.handDial->mode)) + ".";
  } else {
    text = "No dial frequency: spots need a rig or the \"Dial kHz\" box.";
  }
  if (!serverError_.empty()) {
    text += " " + serverError_;
  } else if (serving_) {
    const size_t clients = ports_.server.clients();
    text += " Spot server on " +
            std::string(config_.server.allowOthers ? "all addresses" : "127.0.0.1") + ":" +
            std::to_string(config_.server.port) + ", " + std::to_string(clients) +
            (clients == 1 ? " client" : " clients") + " logged in.";
  }
  for (const std::string& problem : config_.problems) text += " " + problem;
  form_.lblSpotStatus.setCaption(text);
}

}  // namespace sv
