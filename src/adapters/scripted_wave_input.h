// A wave-input device for tests and the headless runner: it behaves like a sound card with one
// input (open, prepare, start, queue a buffer, fill it, mark it done), records every call made
// to it, can be told to refuse a call, and records only the sound a test delivers to it.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/ports.h"

namespace sv {

// One call made to the device, with its arguments and its result.
struct WaveCall {
  std::string name;  // "open", "prepareHeader", "start", "addBuffer", "reset", "stop", ...
  // open: device index, samples per second, average bytes per second;
  // prepareHeader, addBuffer, unprepareHeader: buffer length in bytes; errorText: the code.
  std::vector<int64_t> args;
  int result = kWaveOk;
  bool operator==(const WaveCall&) const = default;
};

class ScriptedWaveInput : public WaveInput {
 public:
  explicit ScriptedWaveInput(std::vector<std::string> deviceNames = {"Scripted input"},
                             std::string defaultDeviceText = "Default input");

  // ---- Script ----
  void setDeviceNames(std::vector<std::string> names) { names_ = std::move(names); }
  // From now on the call `name` (as in WaveCall::name) returns `code` and does nothing;
  // kWaveOk lets it work again.
  void failCall(const std::string& name, int code);
  // Sound arriving at the input. While recording, it fills the queued buffer from where the
  // previous delivery stopped; a full buffer gets the done flag and leaves the queue. Sound
  // that finds no buffer queued (or the device stopped) is lost. True when a buffer got done.
  bool deliver(std::span<const int16_t> samples);

  // ---- What happened ----
  const std::vector<WaveCall>& calls() const { return calls_; }
  std::vector<std::string> callNames() const;
  void clearCalls() { calls_.clear(); }
  bool isOpen() const { return open_; }
  bool recording() const { return recording_; }
  bool bufferQueued() const { return queued_ != nullptr; }
  const WaveFormat& lastFormat() const { return format_; }

  // ---- WaveInput ----
  std::string defaultDeviceText() const override;
  std::vector<std::string> deviceNames() override;
  int open(int deviceIndex, const WaveFormat& format) override;
  int prepareHeader(WaveHeader& header) override;
  int start() override;
  int addBuffer(WaveHeader& header) override;
  int reset() override;
  int stop() override;
  int unprepareHeader(WaveHeader& header) override;
  int close() override;
  std::string errorText(int code) const override;

 private:
  int log(std::string name, std::vector<int64_t> args, int result) const;
  int forced(const std::string& name) const;
  void finishQueued();

  std::vector<std::string> names_;
  std::string defaultText_;
  std::map<std::string, int> failures_;
  mutable std::vector<WaveCall> calls_;

  bool open_ = false;
  bool recording_ = false;
  const WaveHeader* prepared_ = nullptr;
  WaveHeader* queued_ = nullptr;
  WaveFormat format_{};
};

}  // namespace sv
