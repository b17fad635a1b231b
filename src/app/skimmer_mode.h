// The Skimmer window's logic: with "Skimmer" checked, every raw block of the capture, in
// analyzer mode and in decode mode alike, goes to a skimmer over the whole band, which keeps the
// station list, and to a waterfall of the band. The window shows both and reads nothing else.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "audio/capture.h"
#include "core/main_form.h"
#include "robust_cw/real_spectrum.h"
#include "skimmer/skimmer.h"
#include "skimmer/station_log.h"
#include "spots/heard_call.h"

namespace sv {

// A call the skimmer heard, at sample `sample` of a stream at `rate` Hz, as the spot service
// takes it: the station's pitch, speed and SNR as the log holds them, the call's context.
HeardCall HeardCallOf(const skimmer::StationEntry& station, std::int64_t sample, int rate);

class SkimmerMode {
 public:
  static constexpr int kWaterfallRows = 300;
  // The list keeps at most this many stations, the ones gone longest forgotten first.
  static constexpr std::size_t kMostStations = 300;

  explicit SkimmerMode(MainForm& form);
  ~SkimmerMode();

  bool open() const { return form_.chkSkimmer.checked(); }
  // One finished block of `samples` samples at `rate` Hz, read before the FFT.
  void Feed(const Capture& capture, int samples, int rate);
  // "Clear": the stations are forgotten; the skimmer starts over.
  void Clear();

  const skimmer::StationLog& stations() const { return log_; }
  // Samples heard at the rate in use, for the times of the list.
  std::int64_t samples() const { return skimmer_ ? skimmer_->samples() : 0; }
  int rate() const { return rate_; }

  // The waterfall: rows of levels in dB, one per column from lowHz() in steps of binHz(), the
  // newest row first.
  double lowHz() const { return lowHz_; }
  double binHz() const { return binHz_; }
  int columns() const { return columns_; }
  int rows() const { return rowCount_; }
  const float* row(int newest) const;
  // Every line the waterfall has taken since the mode was made, through "Clear" and changes of
  // rate: a picture of it tells the new lines by this count.
  std::uint64_t lines() const { return lines_; }
  // Something new to show since the last call.
  bool takeChanged();

  // Each call the skimmer hears, as the spot service takes it.
  std::function<void(const HeardCall&)> onCallHeard;

 private:
  void start(int rate);
  void addRow();

  MainForm& form_;
  skimmer::StationLog log_;
  std::unique_ptr<skimmer::Skimmer> skimmer_;
  int rate_ = 0;
  std::vector<float> block_;

  std::unique_ptr<robust::RealSpectrum> fft_;
  std::vector<float> window_, pending_;
  std::size_t pendingCount_ = 0;
  double lowHz_ = 0, binHz_ = 0;
  int firstBin_ = 0, columns_ = 0;
  std::vector<float> rows_;  // kWaterfallRows rows of columns_, a ring
  int newestRow_ = -1, rowCount_ = 0;
  std::uint64_t lines_ = 0;
  bool rowsChanged_ = false;
};

}  // namespace sv
