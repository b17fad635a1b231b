#include "platform/hamlib_rig.h"

#include <hamlib/rig.h>

#include <chrono>
#include <clocale>
#include <cstring>
#include <string>
#include <thread>

namespace sv {

namespace {

constexpr auto kPollInterval = std::chrono::seconds(1);
constexpr auto kLongestClose = std::chrono::seconds(2);

std::string Where(const RigTarget& target) {
  if (target.kind == RigTarget::Kind::Rigctld) return "rigctld at " + target.address;
  return "rig model " + std::to_string(target.model) + " on " + target.device;
}

// Hamlib's reason for a failed call, its first line only.
std::string Reason(int code) {
  std::string text = rigerror2(code);  // rigerror() adds its last debug message
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

struct OpenedRig {
  RIG* rig = nullptr;
  std::string error;
};

OpenedRig Open(const RigTarget& target) {
  const rig_model_t model =
      target.kind == RigTarget::Kind::Rigctld ? RIG_MODEL_NETRIGCTL : target.model;
  RIG* rig = rig_init(model);
  if (!rig) return {nullptr, "Rig: Hamlib knows no rig model " + std::to_string(model) + "."};
  const std::string path = target.kind == RigTarget::Kind::Rigctld ? target.address : target.device;
  std::strncpy(rig->state.rigport.pathname, path.c_str(), HAMLIB_FILPATHLEN - 1);
  rig->state.rigport.pathname[HAMLIB_FILPATHLEN - 1] = '\0';
  if (target.kind == RigTarget::Kind::Model) rig->state.rigport.parm.serial.rate = target.baud;
  // A rig that does not answer is told within a second, not after Hamlib's retries.
  rig_set_conf(rig, rig_token_lookup(rig, "timeout"), "1000");
  rig_set_conf(rig, rig_token_lookup(rig, "retry"), "0");
  const int opened = rig_open(rig);
  if (opened != RIG_OK) {
    rig_cleanup(rig);
    return {nullptr, "Rig: " + Where(target) + " does not answer (" + Reason(opened) +
                         "); trying again every second."};
  }
  return {rig, {}};
}

void Close(RIG*& rig) {
  if (!rig) return;
  rig_close(rig);
  rig_cleanup(rig);
  rig = nullptr;
}

// The dial, mode and CW pitch; nullopt and the reason when the rig stops answering.
std::optional<DialReading> Poll(RIG* rig, std::string& error) {
  freq_t hz = 0;
  int result = rig_get_freq(rig, RIG_VFO_CURR, &hz);
  rmode_t mode = RIG_MODE_NONE;
  pbwidth_t width = 0;
  if (result == RIG_OK) result = rig_get_mode(rig, RIG_VFO_CURR, &mode, &width);
  if (result != RIG_OK) {
    error = Reason(result);
    return std::nullopt;
  }
  DialReading dial{static_cast<double>(hz), RigModeFromName(rig_strrmode(mode)), std::nullopt};
  value_t pitch{};
  // A rig that reports no pitch (or 0, as Hamlib's dummy rig does) leaves it to the setting.
  if (rig_has_get_level(rig, RIG_LEVEL_CWPITCH) &&
      rig_get_level(rig, RIG_VFO_CURR, RIG_LEVEL_CWPITCH, &pitch) == RIG_OK && pitch.i > 0)
    dial.cwPitchHz = pitch.i;
  return dial;
}

}  // namespace

HamlibRig::HamlibRig() {
  rig_set_debug(RIG_DEBUG_NONE);
  // Hamlib 4.5 switches LC_NUMERIC to "C" around rig_open, from the worker thread, and then
  // restores the name it saved, which the switch has freed unless the name was "C" already.
  // The program formats and reads its numbers without the C library's locale, so the numeric
  // locale is made "C" here, before the worker starts: then Hamlib's switch frees nothing and
  // changes nothing another thread could see.
  ::setlocale(LC_NUMERIC, "C");
  std::thread(Run, shared_).detach();
}

HamlibRig::~HamlibRig() {
  std::unique_lock lock(shared_->mutex);
  shared_->closing = true;
  shared_->wake.notify_all();
  shared_->wake.wait_for(lock, kLongestClose, [this] { return shared_->ended; });
}

void HamlibRig::follow(const RigTarget& target) {
  {
    const std::lock_guard lock(shared_->mutex);
    if (target == shared_->target) return;
    shared_->target = target;
    ++shared_->generation;
    shared_->status = {};
  }
  shared_->wake.notify_all();
}

RigStatus HamlibRig::status() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->status;
}

void HamlibRig::Run(std::shared_ptr<Shared> shared) {
  RIG* rig = nullptr;
  RigTarget target;
  uint64_t generation = 0;
  for (;;) {
    bool retargeted = false;
    {
      std::unique_lock lock(shared->mutex);
      const auto changed = [&] { return shared->closing || shared->generation != generation; };
      // Idle without a rig; else a poll about once a second, and at once for a new target.
      if (target.kind == RigTarget::Kind::None)
        shared->wake.wait(lock, changed);
      else
        shared->wake.wait_for(lock, kPollInterval, changed);
      if (shared->closing) break;
      if (shared->generation != generation) {
        generation = shared->generation;
        target = shared->target;
        retargeted = true;
      }
    }
    if (retargeted) Close(rig);
    if (target.kind == RigTarget::Kind::None) continue;
    std::string error;
    if (!rig) {
      OpenedRig opened = Open(target);
      rig = opened.rig;
      error = opened.error;
    }
    std::optional<DialReading> dial;
    if (rig) {
      dial = Poll(rig, error);
      if (!dial) {
        error = "Rig: " + Where(target) + " does not answer (" + error +
                "); trying again every second.";
        Close(rig);
      }
    }
    const std::lock_guard lock(shared->mutex);
    if (shared->generation == generation) shared->status = {dial, error};
  }
  Close(rig);
  const std::lock_guard lock(shared->mutex);
  shared->ended = true;
  shared->wake.notify_all();
}

}  // namespace sv
