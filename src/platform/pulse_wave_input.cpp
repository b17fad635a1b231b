#include "platform/pulse_wave_input.h"

#include <QMetaObject>
#include <algorithm>

#include "platform/wave_error_text.h"

namespace sv {

namespace {

// Patience with a server that does not answer (one that is not there fails at once).
constexpr int kServerTimeoutMs = 2000;

// Sound the event loop has not taken yet is kept up to three blocks or half a second, whichever
// is more (or the backlog of every sample, when that is asked for), so that a loop held up for a
// moment loses nothing; older sound goes.
constexpr size_t kArrivedBlocks = 3;

}  // namespace

PulseWaveInput::PulseWaveInput() : pulse_("Sonavista") {
  PulseConnection::Lock lock(pulse_);
  pulse_.onContextLost = [this] {
    if (stream_) reportLoss(kWaveNoDriver);
  };
  pulse_.onSourceRemoved = [this](uint32_t index) {
    if (stream_ && index == streamSource_) reportLoss(kWaveDeviceBusy);
  };
}

PulseWaveInput::~PulseWaveInput() {
  if (open_) close();
  PulseConnection::Lock lock(pulse_);
  pulse_.onContextLost = nullptr;
  pulse_.onSourceRemoved = nullptr;
}

std::string PulseWaveInput::defaultDeviceText() const {
  return "Default input device";
}

bool PulseWaveInput::listSources(std::vector<Listed>& into) {
  into.clear();
  std::optional<std::vector<PulseConnection::Source>> sources;
  {
    PulseConnection::Lock lock(pulse_);
    if (!pulse_.connect(kServerTimeoutMs)) return false;
    sources = pulse_.sources(kServerTimeoutMs);
  }
  if (!sources) return false;
  // Microphones and line inputs first, so that device 0 is a real input; then what the
  // outputs play.
  std::stable_partition(sources->begin(), sources->end(),
                        [](const PulseConnection::Source& source) { return !source.monitor; });
  for (PulseConnection::Source& source : *sources) {
    into.push_back({std::move(source.name), std::move(source.description)});
  }
  return true;
}

std::vector<std::string> PulseWaveInput::deviceNames() {
  listSources(listed_);
  std::vector<std::string> names;
  for (const Listed& source : listed_) names.push_back(source.description);
  return names;
}

int PulseWaveInput::open(int deviceIndex, const WaveFormat& format) {
  if (open_) close();
  startError_ = lostError_ = kWaveOk;
  noInputsAtOpen_ = false;
  spec_ = {PA_SAMPLE_S16LE, format.samplesPerSec, 1};
  if (format.channels != 1 || format.bitsPerSample != 16 || !pa_sample_spec_valid(&spec_)) {
    return kWaveBadFormat;
  }

  std::vector<Listed> present;
  if (!listSources(present)) return kWaveNoDriver;
  if (present.empty()) {
    noInputsAtOpen_ = true;
    return kWaveBadDeviceId;
  }
  // The list the user chose from; a program that opens before it asks gets today's.
  if (listed_.empty()) listed_ = present;
  if (deviceIndex == -1) {
    sourceName_.clear();
  } else if (deviceIndex >= 0 && size_t(deviceIndex) < listed_.size()) {
    sourceName_ = listed_[size_t(deviceIndex)].name;
    const bool stillThere = std::any_of(present.begin(), present.end(),
                                        [this](const Listed& s) { return s.name == sourceName_; });
    if (!stillThere) return kWaveBadDeviceId;
  } else {
    return kWaveBadDeviceId;
  }
  open_ = true;
  return kWaveOk;
}

int PulseWaveInput::prepareHeader(WaveHeader& header) {
  if (!open_) return kWaveNotOpen;
  if (!header.data || header.bufferLength < 2) return kWaveErrorUnspecified;
  prepared_ = &header;
  applyKeepLimits();
  return kWaveOk;
}

void PulseWaveInput::keepEverySample(bool everySample) {
  if (everySample == everySample_) return;
  everySample_ = everySample;
  applyKeepLimits();
}

void PulseWaveInput::applyKeepLimits() {
  const uint32_t blockBytes = prepared_ ? prepared_->bufferLength : spec_.rate / 10 * 2;
  const size_t keepBytes = WaveStreamFiller::KeepBytesFor(blockBytes, spec_.rate * 2, everySample_);
  filler_.setKeepBytes(keepBytes);
  const size_t halfSecondBytes = spec_.rate / 2 * 2;
  std::lock_guard<std::mutex> arrived(arrivedMutex_);
  arrivedLimit_ = std::max({kArrivedBlocks * blockBytes, halfSecondBytes, keepBytes});
}

int PulseWaveInput::start() {
  if (!open_) return kWaveNotOpen;
  if (lostError_ != kWaveOk) return lostError_;
  if (recording_) return kWaveOk;
  // The server hands the sound over in pieces of about this size: one block per piece.
  const uint32_t blockBytes = prepared_ ? prepared_->bufferLength : spec_.rate / 10 * 2;
  {
    std::lock_guard<std::mutex> arrived(arrivedMutex_);
    arrived_.clear();
  }
  applyKeepLimits();

  PulseConnection::Lock lock(pulse_);
  // Without a server nothing records; with one, the source is gone or cannot be used.
  const auto failure = [this] { return pulse_.context() ? kWaveDeviceBusy : kWaveNoDriver; };
  if (!pulse_.connect(kServerTimeoutMs)) return startError_ = kWaveNoDriver;
  pa_channel_map mono;
  pa_channel_map_init_mono(&mono);
  stream_ = pa_stream_new(pulse_.context(), "Sonavista input", &spec_, &mono);
  if (!stream_) return startError_ = failure();
  ++recordingNumber_;
  lossReported_ = false;
  streamSource_ = PA_INVALID_INDEX;
  pa_stream_set_state_callback(stream_, OnStreamState, this);
  pa_stream_set_read_callback(stream_, OnStreamRead, this);
  pa_buffer_attr attr;
  attr.maxlength = UINT32_MAX;
  attr.tlength = attr.prebuf = attr.minreq = UINT32_MAX;
  attr.fragsize = blockBytes;
  // ADJUST_LATENCY: the source itself delivers that often, not only the server to us.
  const char* device = sourceName_.empty() ? nullptr : sourceName_.c_str();
  if (pa_stream_connect_record(stream_, device, &attr, PA_STREAM_ADJUST_LATENCY) == 0) {
    pulse_.waitUntil(
        [this] {
          const pa_stream_state_t state = pa_stream_get_state(stream_);
          return state != PA_STREAM_UNCONNECTED && state != PA_STREAM_CREATING;
        },
        kServerTimeoutMs);
  }
  if (pa_stream_get_state(stream_) != PA_STREAM_READY) {
    startError_ = failure();
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    return startError_;
  }
  // A chosen source that goes away ends the recording. The server moves a recording of its
  // default source to the next default by itself.
  if (device) streamSource_ = pa_stream_get_device_index(stream_);
  startError_ = kWaveOk;
  recording_ = true;
  return kWaveOk;
}

int PulseWaveInput::addBuffer(WaveHeader& header) {
  if (!open_) return kWaveNotOpen;
  if (&header != prepared_) return kWaveUnprepared;
  if (filler_.queued()) return kWaveStillPlaying;
  if (lostError_ != kWaveOk) return lostError_;
  if (startError_ != kWaveOk) return startError_;
  // Sound that came while no buffer was queued is kept first (only the newest of it), then the
  // buffer starts with it and may be full at once.
  takeArrived();
  filler_.queue(header);
  takeArrived();
  return kWaveOk;
}

void PulseWaveInput::OnStreamState(pa_stream* stream, void* self) {
  auto* input = static_cast<PulseWaveInput*>(self);
  // A recording has failed: with the server, or its source. (A report about a recording that
  // never started is dropped by deviceLost.)
  if (pa_stream_get_state(stream) == PA_STREAM_FAILED && stream == input->stream_) {
    input->reportLoss(input->pulse_.context() ? kWaveDeviceBusy : kWaveNoDriver);
  }
  input->pulse_.wake();
}

void PulseWaveInput::OnStreamRead(pa_stream* stream, size_t, void* self) {
  auto* input = static_cast<PulseWaveInput*>(self);
  const void* sound = nullptr;
  size_t bytes = 0;
  while (pa_stream_peek(stream, &sound, &bytes) == 0 && bytes > 0) {
    // No data with a length is a hole in the recording: there is nothing to hand over.
    if (sound) input->keepArrived(static_cast<const uint8_t*>(sound), bytes);
    pa_stream_drop(stream);
  }
}

void PulseWaveInput::keepArrived(const uint8_t* sound, size_t bytes) {
  std::lock_guard<std::mutex> arrived(arrivedMutex_);
  arrived_.insert(arrived_.end(), sound, sound + bytes);
  if (arrived_.size() > arrivedLimit_) {
    size_t excess = arrived_.size() - arrivedLimit_;
    excess += excess % 2;
    arrived_.erase(arrived_.begin(), arrived_.begin() + std::ptrdiff_t(excess));
  }
  if (!takePosted_ && arrived_.size() >= wakeBytes_) {
    takePosted_ = true;
    QMetaObject::invokeMethod(
        &receiver_, [this] { takeArrived(); }, Qt::QueuedConnection);
  }
}

void PulseWaveInput::takeArrived() {
  std::unique_lock<std::mutex> arrived(arrivedMutex_);
  takePosted_ = false;
  while (!arrived_.empty()) {
    taken_.swap(arrived_);
    arrived.unlock();
    if (recording_) filler_.feed(taken_);
    taken_.clear();
    arrived.lock();
    // Sound that came meanwhile may complete the next buffer already.
    if (!filler_.queued() || arrived_.size() < filler_.missingBytes()) break;
  }
  wakeBytes_ = filler_.queued() ? filler_.missingBytes() : SIZE_MAX;
}

void PulseWaveInput::reportLoss(int code) {
  if (lossReported_) return;
  lossReported_ = true;
  const uint64_t recording = recordingNumber_;
  QMetaObject::invokeMethod(
      &receiver_, [this, recording, code] { deviceLost(recording, code); }, Qt::QueuedConnection);
}

void PulseWaveInput::deviceLost(uint64_t recording, int code) {
  {
    PulseConnection::Lock lock(pulse_);
    if (recording != recordingNumber_ || !stream_) return;  // that recording has ended
  }
  lostError_ = code;
  stopRecording();
  if (onDeviceError) onDeviceError(code);
}

void PulseWaveInput::stopRecording() {
  filler_.dropKept();
  if (!recording_) return;
  recording_ = false;
  {
    PulseConnection::Lock lock(pulse_);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  std::lock_guard<std::mutex> arrived(arrivedMutex_);
  arrived_.clear();
  wakeBytes_ = SIZE_MAX;
}

int PulseWaveInput::reset() {
  if (!open_) return kWaveNotOpen;
  takeArrived();
  stopRecording();
  filler_.finishQueued();
  return kWaveOk;
}

int PulseWaveInput::stop() {
  if (!open_) return kWaveNotOpen;
  takeArrived();
  stopRecording();
  filler_.finishQueuedIfFilled();
  return kWaveOk;
}

int PulseWaveInput::unprepareHeader(WaveHeader& header) {
  if (!open_) return kWaveNotOpen;
  if (filler_.queued() == &header) return kWaveStillPlaying;
  if (prepared_ == &header) prepared_ = nullptr;
  return kWaveOk;
}

int PulseWaveInput::close() {
  if (!open_) return kWaveNotOpen;
  stopRecording();
  filler_.releaseQueued();
  open_ = false;
  prepared_ = nullptr;
  return kWaveOk;
}

std::string PulseWaveInput::errorText(int code) const {
  if (code == kWaveBadDeviceId && noInputsAtOpen_) return NoInputDeviceText();
  return WaveErrorText(code);
}

}  // namespace sv
