// A recording played as if it came from a sound card, for the headless decoder.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/ports.h"

namespace sv {

// Wave input that reads an audio file (WAV, FLAC, OGG, ... whatever libsndfile reads, any rate
// and channel count). The channels are averaged to mono, the sound is resampled (libsoxr, high
// quality) to the rate asked for at open(), scaled by a gain in dB and clipped to 16 bits.
//
// There is no real time: addBuffer() fills the whole buffer from the next samples at once and
// raises the done flag, so block k ends exactly k * N / rate seconds into the file. The last
// partial block is padded with zeros; after it finished() is true and a buffer queued from then
// on stays queued (the file has no more sound).
//
// open() starts the file from its beginning: the headless decoder opens the input several times
// while it sets up decode mode, before it processes the first block. Every device id reads the
// file, so a device index from a saved settings file does not stop a headless run.
//
// The file is read while it plays, so hour-long recordings need no more memory than short ones.
// No exceptions escape.
class FileWaveInput : public WaveInput {
 public:
  // `tailSeconds` of silence follow the recording, so that a character keyed right at its end
  // is still followed by the gap that ends it.
  explicit FileWaveInput(const std::string& path, double gainDb = 0.0, double tailSeconds = 0.0);
  ~FileWaveInput() override;
  FileWaveInput(const FileWaveInput&) = delete;
  FileWaveInput& operator=(const FileWaveInput&) = delete;

  // Why the file cannot be played ("cannot read FILE: <reason>"); empty when it can. open()
  // refuses with kWaveErrorUnspecified, and errorText() of that code gives this sentence.
  const std::string& loadError() const { return loadError_; }
  // Why the recording broke off before its end (the file cannot be decoded further, it holds
  // less than its header promises, or the resampler failed), naming the file and the time; empty
  // while it plays or played to its end. What came before the fault is played, then the recording
  // ends as a truncated one would.
  const std::string& readError() const { return readError_; }
  // Scales every block filled from now on.
  void setGainDb(double gainDb);
  // Length of the recording.
  double durationSeconds() const { return durationSeconds_; }
  // Samples handed out in finished blocks since the last open(), zero padding included.
  size_t samplesServed() const { return samplesServed_; }
  // Every sample of the file, and the silence after it, has been handed out.
  bool finished() const;

  std::string defaultDeviceText() const override;
  // One entry: the file's name.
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
  struct Decoder;  // libsndfile handle and libsoxr resampler of the running playback

  // Resampled samples (unscaled, about [-1, 1]) into `out`; fewer at the end of the file.
  size_t pull(float* out, size_t count);
  // Reads the next stretch of the file into `pending_`; false when nothing more comes.
  bool refill();
  void fail(const std::string& reason);
  // The recording breaks off here: it ends after what has been read so far.
  void breakOff(const std::string& reason);
  // Why the file, read to its end without a fault, holds less than its header promises, as far
  // as libsndfile can tell; empty when it holds all of it.
  std::string CutShortReason() const;

  std::string path_;
  std::string loadError_;
  std::string readError_;
  double gain_ = 1.0;
  double durationSeconds_ = 0;
  std::unique_ptr<Decoder> decoder_;

  bool open_ = false;
  WaveHeader* prepared_ = nullptr;
  WaveHeader* queued_ = nullptr;  // a buffer waiting after the end of the file
  size_t totalSamples_ = 0;       // length of the file at the open rate
  size_t fileSamplesServed_ = 0;  // of totalSamples_, handed out
  size_t samplesServed_ = 0;
  double tailSeconds_ = 0;
  size_t tailSamples_ = 0;  // silence after the file at the open rate
  size_t tailServed_ = 0;

  std::vector<float> frames_;   // interleaved frames read from the file
  std::vector<float> mono_;     // the same, channels averaged
  std::vector<float> pending_;  // resampled, not yet handed out, from pendingPos_
  size_t pendingPos_ = 0;
  std::vector<float> block_;
};

}  // namespace sv
