// Sound-card input through libpulse: PulseAudio, or PipeWire's PulseAudio service.
#pragma once

#include <pulse/stream.h>

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/ports.h"
#include "core/wave_stream_filler.h"
#include "platform/pulse_connection.h"

namespace sv {

// WaveInput over a libpulse record stream. The stream delivers on libpulse's thread, often in
// pieces much smaller than a block; the sound collects there until it completes the queued
// buffer, and only then is it handed to the thread of the Qt event loop through a queued call,
// which also wakes a loop that sleeps in the event pump: one wake-up per block. The done flag
// is therefore raised while events are dispatched, which is where the processing loop tests it.
// WaveStreamFiller describes how the single buffer is filled and what happens to sound that
// comes while none is queued.
//
// The device list holds every source of the server, the inputs first and then the monitors of
// the outputs ("Monitor of ..."), whose sound is what other programs play. Entry 0 ("Default
// input device", open(-1)) records from whatever the server's default source is, and the server
// moves the recording along when the user picks another default.
//
// A server that went away is found again: the list and every opening connect anew when the
// connection in use has died.
class PulseWaveInput : public WaveInput {
 public:
  PulseWaveInput();
  ~PulseWaveInput() override;
  PulseWaveInput(const PulseWaveInput&) = delete;
  PulseWaveInput& operator=(const PulseWaveInput&) = delete;

  // Called when recording fails on its own, not in answer to a call: the source was removed
  // (kWaveDeviceBusy) or the audio server went away (kWaveNoDriver). Recording has stopped and
  // a queued buffer stays queued without its done flag; the app shows errorText(code) and
  // closes the device, and the next open() tries again. It runs from the event loop, never
  // from inside a call of this class, so it may close or reopen the device.
  std::function<void(int code)> onDeviceError;

  // "Default input device".
  std::string defaultDeviceText() const override;
  // Descriptions of the server's sources; open(k) opens entry k of the list given last.
  std::vector<std::string> deviceNames() override;
  // Checks the source and the rate (16-bit mono); recording starts with start().
  int open(int deviceIndex, const WaveFormat& format) override;
  int prepareHeader(WaveHeader& header) override;
  // Starts recording, with the server's transfer size set to the prepared buffer's length. A
  // source that cannot be recorded (busy, gone) is reported here and again by addBuffer().
  int start() override;
  int addBuffer(WaveHeader& header) override;
  // Stops recording and returns a queued buffer marked done.
  int reset() override;
  // Stops recording; a queued buffer that holds sound is returned marked done.
  int stop() override;
  int unprepareHeader(WaveHeader& header) override;
  int close() override;
  std::string errorText(int code) const override;
  void keepEverySample(bool everySample) override;

 private:
  struct Listed {
    std::string name;  // the server's name of the source
    std::string description;
  };

  bool listSources(std::vector<Listed>& into);
  void stopRecording();
  // How much sound may wait for the event loop and for the next buffer, by the block size, the
  // rate and whether every sample is wanted.
  void applyKeepLimits();
  // libpulse's thread, under the connection's lock.
  static void OnStreamState(pa_stream* stream, void* self);
  static void OnStreamRead(pa_stream* stream, size_t bytes, void* self);
  void reportLoss(int code);
  void keepArrived(const uint8_t* sound, size_t bytes);
  // The event loop's thread.
  void takeArrived();
  void deviceLost(uint64_t recording, int code);

  QObject receiver_;  // target of the queued calls; lives on the event loop's thread

  std::vector<Listed> listed_;  // the device list as given out last
  bool open_ = false;
  std::string sourceName_;  // empty: the server's default source
  pa_sample_spec spec_{};
  WaveHeader* prepared_ = nullptr;
  WaveStreamFiller filler_;
  int startError_ = kWaveOk;     // why recording could not start, repeated by addBuffer()
  int lostError_ = kWaveOk;      // why recording failed on its own
  bool noInputsAtOpen_ = false;  // the last open() found no source at all
  bool recording_ = false;
  bool everySample_ = false;

  // Under the connection's lock.
  pa_stream* stream_ = nullptr;
  uint32_t streamSource_ = PA_INVALID_INDEX;  // the source a chosen entry records from
  uint64_t recordingNumber_ = 0;              // counts recordings, to drop stale reports
  bool lossReported_ = false;

  // Sound from libpulse's thread on its way to the event loop's thread, under arrivedMutex_.
  std::mutex arrivedMutex_;
  std::vector<uint8_t> arrived_;
  size_t arrivedLimit_ = 0;
  size_t wakeBytes_ = SIZE_MAX;  // what completes the queued buffer; nobody waits without one
  bool takePosted_ = false;
  std::vector<uint8_t> taken_;  // the event loop's side of the hand-over

  // Last, so that its thread ends before anything it calls back into goes.
  PulseConnection pulse_;
};

}  // namespace sv
