/*
 * Plays a sound card whose samples come from deliver. A device call first looks for a failure set
 * by failCall, then checks the state, and only then changes it, logging its outcome on every path.
 * Recording needs open, prepareHeader, addBuffer and start; the last two may come in either order.
 * The card holds pointers to the caller's prepared and queued headers, so a queued header and its
 * data must stay alive until the buffer is handed back.
 */
#include "adapters/scripted_wave_input.h"

#include <algorithm>

namespace sv {

ScriptedWaveInput::ScriptedWaveInput(std::vector<std::string> deviceNames,
                                     std::string defaultDeviceText)
    : names_(std::move(deviceNames)), defaultText_(std::move(defaultDeviceText)) {}

void ScriptedWaveInput::failCall(const std::string& name, int code) {
  // Setting kWaveOk removes the forced failure; any other code stays in force for every later call
  // of that name.
  if (code == kWaveOk)
    failures_.erase(name);
  else
    failures_[name] = code;
}

std::vector<std::string> ScriptedWaveInput::callNames() const {
  std::vector<std::string> names;
  for (const WaveCall& call : calls_) names.push_back(call.name);
  return names;
}

// Handing the result back lets callers log and return in one statement. It is const so that the
// const queries can log too, which needs calls_ to be mutable.
int ScriptedWaveInput::log(std::string name, std::vector<int64_t> args, int result) const {
  calls_.push_back({std::move(name), std::move(args), result});
  return result;
}

int ScriptedWaveInput::forced(const std::string& name) const {
  const auto it = failures_.find(name);
  return it == failures_.end() ? kWaveOk : it->second;
}

void ScriptedWaveInput::finishQueued() {
  if (!queued_) return;
  // The flag tells the owner the buffer is back; dropping the pointer stops further writes into
  // it.
  queued_->flags |= kWaveHeaderDone;
  queued_ = nullptr;
}

bool ScriptedWaveInput::deliver(std::span<const int16_t> samples) {
  if (!open_ || !recording_ || !queued_) return false;
  WaveHeader& header = *queued_;
  // Room is counted in 16-bit samples. With a 128-byte buffer, 40 samples fill 80 bytes and return
  // false; of the next 40 only 24 fit, the other 16 are dropped, and the buffer is finished.
  const size_t room = (header.bufferLength - header.bytesRecorded) / 2;
  const size_t count = std::min(room, samples.size());
  uint8_t* out = header.data + header.bytesRecorded;
  for (size_t i = 0; i < count; ++i) {
    // Going through the unsigned type gives the two's-complement bits: -2 becomes 0xFFFE, stored
    // as FE, FF.
    const auto bits = static_cast<uint16_t>(samples[i]);
    out[2 * i] = static_cast<uint8_t>(bits & 0xFF);  // 16-bit little-endian PCM
    out[2 * i + 1] = static_cast<uint8_t>(bits >> 8);
  }
  header.bytesRecorded += static_cast<uint32_t>(2 * count);
  // Less than one sample of space counts as full, so an odd buffer length still completes.
  if (header.bufferLength - header.bytesRecorded >= 2) return false;
  finishQueued();
  return true;
}

std::string ScriptedWaveInput::defaultDeviceText() const {
  log("defaultDeviceText", {}, kWaveOk);
  return defaultText_;
}

std::vector<std::string> ScriptedWaveInput::deviceNames() {
  log("deviceNames", {}, kWaveOk);
  return names_;
}

int ScriptedWaveInput::open(int deviceIndex, const WaveFormat& format) {
  const std::vector<int64_t> args = {deviceIndex, format.samplesPerSec, format.avgBytesPerSec};
  // The format is kept even when the call goes on to fail.
  format_ = format;
  if (int code = forced("open")) return log("open", args, code);
  if (open_) return log("open", args, kWaveDeviceBusy);
  const auto devices = static_cast<int>(names_.size());
  // Index -1 is accepted as long as at least one device exists: with two names, -1, 0 and 1 pass
  // and 2 is refused.
  if (deviceIndex < -1 || deviceIndex >= devices || devices == 0)
    return log("open", args, kWaveBadDeviceId);
  const bool pcm16Mono = format.formatTag == 1 && format.channels == 1 &&
                         format.bitsPerSample == 16 && format.blockAlign == 2 &&
                         format.samplesPerSec > 0 &&
                         format.avgBytesPerSec == 2 * static_cast<uint64_t>(format.samplesPerSec);
  if (!pcm16Mono) return log("open", args, kWaveBadFormat);
  open_ = true;
  recording_ = false;
  return log("open", args, kWaveOk);
}

int ScriptedWaveInput::prepareHeader(WaveHeader& header) {
  const std::vector<int64_t> args = {header.bufferLength};
  if (int code = forced("prepareHeader")) return log("prepareHeader", args, code);
  if (!open_) return log("prepareHeader", args, kWaveNotOpen);
  // One prepared header is remembered, so preparing another makes addBuffer refuse the first.
  prepared_ = &header;
  return log("prepareHeader", args, kWaveOk);
}

int ScriptedWaveInput::start() {
  if (int code = forced("start")) return log("start", {}, code);
  if (!open_) return log("start", {}, kWaveNotOpen);
  recording_ = true;
  return log("start", {}, kWaveOk);
}

int ScriptedWaveInput::addBuffer(WaveHeader& header) {
  const std::vector<int64_t> args = {header.bufferLength};
  if (int code = forced("addBuffer")) return log("addBuffer", args, code);
  if (!open_) return log("addBuffer", args, kWaveNotOpen);
  if (prepared_ != &header) return log("addBuffer", args, kWaveUnprepared);
  if (queued_ == &header) return log("addBuffer", args, kWaveStillPlaying);
  // A reused buffer must lose its done mark and its old count, or deliver would find it full from
  // the previous round.
  header.flags &= ~kWaveHeaderDone;
  header.bytesRecorded = 0;
  queued_ = &header;
  return log("addBuffer", args, kWaveOk);
}

int ScriptedWaveInput::reset() {
  if (int code = forced("reset")) return log("reset", {}, code);
  if (!open_) return log("reset", {}, kWaveNotOpen);
  recording_ = false;
  // Unlike stop, this hands back an empty buffer as well, which is what lets unprepareHeader and
  // close succeed afterwards.
  finishQueued();
  return log("reset", {}, kWaveOk);
}

int ScriptedWaveInput::stop() {
  if (int code = forced("stop")) return log("stop", {}, code);
  if (!open_) return log("stop", {}, kWaveNotOpen);
  recording_ = false;
  // A partly filled buffer comes back with what it holds; an empty one stays queued.
  if (queued_ && queued_->bytesRecorded > 0) finishQueued();
  return log("stop", {}, kWaveOk);
}

int ScriptedWaveInput::unprepareHeader(WaveHeader& header) {
  const std::vector<int64_t> args = {header.bufferLength};
  if (int code = forced("unprepareHeader")) return log("unprepareHeader", args, code);
  if (!open_) return log("unprepareHeader", args, kWaveNotOpen);
  if (queued_ == &header) return log("unprepareHeader", args, kWaveStillPlaying);
  // A header that was not the prepared one is accepted without any change.
  if (prepared_ == &header) prepared_ = nullptr;
  return log("unprepareHeader", args, kWaveOk);
}

int ScriptedWaveInput::close() {
  if (int code = forced("close")) return log("close", {}, code);
  if (!open_) return log("close", {}, kWaveNotOpen);
  // Closing is refused while a buffer is queued, so after a stop with an empty buffer a reset is
  // needed first.
  if (queued_) return log("close", {}, kWaveStillPlaying);
  open_ = false;
  recording_ = false;
  prepared_ = nullptr;
  return log("close", {}, kWaveOk);
}

std::string ScriptedWaveInput::errorText(int code) const {
  // The code asked about is logged as the argument; the logged result is kWaveOk whatever the
  // code.
  log("errorText", {code}, kWaveOk);
  switch (code) {
    case kWaveOk:
      return "The operation completed successfully.";
    case kWaveBadDeviceId:
      return "The specified device ID is out of range.";
    case kWaveNotOpen:
      return "The device is not open.";
    case kWaveDeviceBusy:
      return "The device is already in use by another program.";
    case kWaveNoDriver:
      return "There is no driver installed for this device.";
    case kWaveNoMemory:
      return "Not enough memory for this operation.";
    case kWaveBadFormat:
      return "The device does not support this sample format or rate.";
    case kWaveStillPlaying:
      return "The buffer is still in the queue.";
    case kWaveUnprepared:
      return "The buffer header was not prepared.";
    default:
      return "Unknown wave-input error " + std::to_string(code) + ".";
  }
}

}  // namespace sv
