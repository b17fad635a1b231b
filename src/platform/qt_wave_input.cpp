#include "platform/qt_wave_input.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "platform/pulse_server_info.h"
#include "platform/wave_error_text.h"

namespace sv {

namespace {

// Patience with the sound server when we only want to know whether it is there.
constexpr int kServerCheckMs = 300;

QAudioDevice ServerDefaultInput(const QList<QAudioDevice>& inputs, const PulseServerInfo& server) {
  if (!server.defaultSourceName.empty()) {
    const QByteArray name = QByteArray::fromStdString(server.defaultSourceName);
    for (const QAudioDevice& device : inputs) {
      if (device.id() == name) return device;
    }
  }
  // The server names no default, or one Qt does not list (a monitor).
  const QAudioDevice qtDefault = QMediaDevices::defaultAudioInput();
  return qtDefault.isNull() ? inputs.first() : qtDefault;
}

int ServerFailureCode() {
  return QueryPulseServer(kServerCheckMs).reachable ? kWaveDeviceBusy : kWaveNoDriver;
}

}  // namespace

QtWaveInput::QtWaveInput() : scratch_(16384) {}

QtWaveInput::~QtWaveInput() {
  if (open_) close();
}

std::string QtWaveInput::defaultDeviceText() const {
  return "Default input device";
}

std::vector<std::string> QtWaveInput::deviceNames() {
  std::vector<std::string> names;
  for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
    names.push_back(device.description().toStdString());
  }
  return names;
}

int QtWaveInput::open(int deviceIndex, const WaveFormat& format) {
  if (open_) close();
  startError_ = lostError_ = kWaveOk;
  noInputsAtOpen_ = false;
  if (format.samplesPerSec == 0 || format.samplesPerSec > INT_MAX || format.channels != 1 ||
      format.bitsPerSample != 16) {
    return kWaveBadFormat;
  }

  // Qt lists nothing without a server, and keeps listing the devices of a server that died.
  const PulseServerInfo server = QueryPulseServer();
  if (!server.reachable) return kWaveNoDriver;
  const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
  if (inputs.isEmpty()) {
    noInputsAtOpen_ = true;
    return kWaveBadDeviceId;
  }
  QAudioDevice device;
  if (deviceIndex == -1) {
    device = ServerDefaultInput(inputs, server);
  } else if (deviceIndex >= 0 && deviceIndex < inputs.size()) {
    device = inputs[deviceIndex];
  } else {
    return kWaveBadDeviceId;
  }

  QAudioFormat qtFormat;
  qtFormat.setSampleRate(static_cast<int>(format.samplesPerSec));
  qtFormat.setChannelCount(1);
  qtFormat.setSampleFormat(QAudioFormat::Int16);
  if (!device.isFormatSupported(qtFormat)) return kWaveBadFormat;

  source_ = std::make_unique<QAudioSource>(device, qtFormat);
  QObject::connect(
      source_.get(), &QAudioSource::stateChanged, &context_, [this](QAudio::State state) {
        // A server that died reports FatalError; our own stop() reports no error.
        if (state == QAudio::StoppedState && recording_ && source_->error() != QAudio::NoError) {
          deviceLost();
        }
      });
  device_ = device;
  open_ = true;
  return kWaveOk;
}

int QtWaveInput::prepareHeader(WaveHeader& header) {
  if (!open_) return kWaveNotOpen;
  if (!header.data || header.bufferLength < 2) return kWaveErrorUnspecified;
  prepared_ = &header;
  return kWaveOk;
}

int QtWaveInput::start() {
  if (!open_) return kWaveNotOpen;
  if (lostError_ != kWaveOk) return lostError_;
  if (recording_) return kWaveOk;
  // Qt then hands the sound over in chunks of about this size: one block per chunk.
  if (prepared_) source_->setBufferSize(prepared_->bufferLength);
  QIODevice* io = source_->start();
  if (!io || source_->error() != QAudio::NoError) {
    source_->stop();
    startError_ = ServerFailureCode();
    return startError_;
  }
  startError_ = kWaveOk;
  io_ = io;
  recording_ = true;
  QObject::connect(io, &QIODevice::readyRead, &context_, [this] { readAudio(); });
  return kWaveOk;
}

int QtWaveInput::addBuffer(WaveHeader& header) {
  if (!open_) return kWaveNotOpen;
  if (&header != prepared_) return kWaveUnprepared;
  if (queued_) return kWaveStillPlaying;
  if (lostError_ != kWaveOk) return lostError_;
  if (startError_ != kWaveOk) return startError_;
  header.flags &= ~kWaveHeaderDone;
  header.bytesRecorded = 0;
  queued_ = &header;
  filled_ = 0;
  takeFromCarry();
  return kWaveOk;
}

void QtWaveInput::takeFromCarry() {
  const uint32_t take =
      std::min<uint32_t>(static_cast<uint32_t>(carry_.size()), queued_->bufferLength);
  std::copy_n(carry_.begin(), take, queued_->data);
  carry_.erase(carry_.begin(), carry_.begin() + take);
  filled_ = take;
  if (filled_ == queued_->bufferLength) markQueuedDone();
}

void QtWaveInput::readAudio() {
  if (!recording_ || !io_) return;
  if (!deviceStillListed()) {
    deviceLost();
    return;
  }
  while (queued_) {
    const qint64 got = io_->read(reinterpret_cast<char*>(queued_->data) + filled_,
                                 queued_->bufferLength - filled_);
    if (got <= 0) return;
    filled_ += static_cast<uint32_t>(got);
    if (filled_ == queued_->bufferLength) markQueuedDone();
  }
  // Nobody waits for sound: keep the newest two blocks' worth of it for the next buffers and
  // let older sound go, so a late loop gets fresh sound and a quick one gets every sample.
  // Two blocks, because a chunk that completes a buffer can bring more than a block after it.
  const size_t keep = prepared_ ? 2 * size_t{prepared_->bufferLength} : 0;
  qint64 got = 0;
  while ((got = io_->read(reinterpret_cast<char*>(scratch_.data()), qint64(scratch_.size()))) > 0) {
    carry_.insert(carry_.end(), scratch_.begin(), scratch_.begin() + got);
    if (carry_.size() > keep) {
      size_t excess = carry_.size() - keep;
      excess = std::min(carry_.size(), excess + excess % 2);  // whole samples only
      carry_.erase(carry_.begin(), carry_.begin() + static_cast<std::ptrdiff_t>(excess));
    }
  }
}

void QtWaveInput::markQueuedDone() {
  if (!queued_) return;
  queued_->bytesRecorded = filled_;
  queued_->flags |= kWaveHeaderDone;
  queued_ = nullptr;
}

void QtWaveInput::stopRecording() {
  carry_.clear();
  if (!recording_) return;
  recording_ = false;
  if (io_) QObject::disconnect(io_, nullptr, &context_, nullptr);
  io_ = nullptr;
  source_->stop();
}

// PulseAudio moves the stream of a removed source to another source without failing it, so
// the removal shows only in the device list. Qt 6.4 keeps that list up to date but does not
// signal the change; Qt's read timer calls readAudio() once per chunk also when no sound
// came, so the check runs there.
bool QtWaveInput::deviceStillListed() const {
  for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
    if (device.id() == device_.id()) return true;
  }
  return false;
}

void QtWaveInput::deviceLost() {
  lostError_ = ServerFailureCode();
  stopRecording();
  const int code = lostError_;
  QTimer::singleShot(0, &context_, [this, code] {
    if (onDeviceError) onDeviceError(code);
  });
}

int QtWaveInput::reset() {
  if (!open_) return kWaveNotOpen;
  stopRecording();
  markQueuedDone();
  return kWaveOk;
}

int QtWaveInput::stop() {
  if (!open_) return kWaveNotOpen;
  stopRecording();
  if (queued_ && filled_ > 0) markQueuedDone();
  return kWaveOk;
}

int QtWaveInput::unprepareHeader(WaveHeader& header) {
  if (!open_) return kWaveNotOpen;
  if (queued_ == &header) return kWaveStillPlaying;
  if (prepared_ == &header) prepared_ = nullptr;
  return kWaveOk;
}

int QtWaveInput::close() {
  if (!open_) return kWaveNotOpen;
  stopRecording();
  source_.reset();
  open_ = false;
  prepared_ = nullptr;
  queued_ = nullptr;
  filled_ = 0;
  return kWaveOk;
}

std::string QtWaveInput::errorText(int code) const {
  if (code == kWaveBadDeviceId && noInputsAtOpen_) return NoInputDeviceText();
  return WaveErrorText(code);
}

}  // namespace sv
