// Sound-card input through Qt Multimedia (PulseAudio or PipeWire on Linux).
#pragma once

#include <QAudioDevice>
#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/ports.h"

class QAudioSource;

namespace sv {

// WaveInput over a QAudioSource that is read as data arrives (readyRead). Everything runs on the
// thread of the event loop: the done flag of the queued buffer is raised while events are
// dispatched, which is where the processing loop polls it.
//
// One buffer at a time: addBuffer() queues it, incoming sound fills it in order and, once full,
// sets bytesRecorded and kWaveHeaderDone. Qt hands the sound over in chunks of roughly one block
// (their size varies by a fifth), and the chunk that completes a buffer usually brings the start
// of the next block; throwing that away, as a single-buffer sound card loses the sound between
// "done" and the next addBuffer(), would lose up to half of the sound even of a loop that hands
// the buffer straight back. So sound that arrives while no buffer is queued is kept, the newest
// two blocks' worth of it, and older sound is dropped; the next buffer starts with the kept
// sound (and is done at once when that makes a full block). A quick loop gets every sample; a
// late one gets fresh sound, never a backlog of more than two blocks.
//
// Entry 0 of the device list (open(-1)) follows the sound server's default source. Qt 6.4 does
// not know it (it flags no input as default and offers the first one), so it is asked from
// PulseAudio directly and matched to a Qt device id; when that fails Qt's choice is taken.
class QtWaveInput : public WaveInput {
 public:
  QtWaveInput();
  ~QtWaveInput() override;
  QtWaveInput(const QtWaveInput&) = delete;
  QtWaveInput& operator=(const QtWaveInput&) = delete;

  // Called when recording fails on its own, not in answer to a call: the device was removed
  // (kWaveDeviceBusy) or the audio server went away (kWaveNoDriver). Recording has stopped and
  // a queued buffer stays queued without its done flag; the app shows errorText(code) and
  // closes the device, and the next open() tries again. It runs from the event loop, never
  // from inside a call of this class, so it may close or reopen the device.
  std::function<void(int code)> onDeviceError;

  // "Default input device".
  std::string defaultDeviceText() const override;
  // Descriptions of the inputs Qt offers; open(k) opens entry k of this list.
  std::vector<std::string> deviceNames() override;
  // Checks the device and the rate (16-bit mono); recording starts with start().
  int open(int deviceIndex, const WaveFormat& format) override;
  int prepareHeader(WaveHeader& header) override;
  // Starts recording, with Qt's read granularity set to the prepared buffer's length. A device
  // that cannot be started (busy, gone) is reported here and again by addBuffer().
  int start() override;
  int addBuffer(WaveHeader& header) override;
  // Stops recording and returns a queued buffer marked done.
  int reset() override;
  // Stops recording; a queued buffer that holds sound is returned marked done.
  int stop() override;
  int unprepareHeader(WaveHeader& header) override;
  // Releases the QAudioSource.
  int close() override;
  std::string errorText(int code) const override;

 private:
  void readAudio();
  void takeFromCarry();
  void stopRecording();
  void markQueuedDone();
  bool deviceStillListed() const;
  void deviceLost();

  QObject context_;  // receiver of our connections and queued calls; dies with this object
  std::unique_ptr<QAudioSource> source_;
  QAudioDevice device_;
  bool recording_ = false;
  // Qt's reading end while recording; Qt deletes it itself when the stream fails.
  QPointer<QIODevice> io_;

  bool open_ = false;
  WaveHeader* prepared_ = nullptr;
  WaveHeader* queued_ = nullptr;
  uint32_t filled_ = 0;         // bytes of the queued buffer filled so far
  std::vector<uint8_t> carry_;  // newest sound that came while no buffer was queued
  std::vector<uint8_t> scratch_;
  int startError_ = kWaveOk;     // why recording could not start, repeated by addBuffer()
  int lostError_ = kWaveOk;      // why recording failed on its own
  bool noInputsAtOpen_ = false;  // the last open() found no input device at all
};

}  // namespace sv
