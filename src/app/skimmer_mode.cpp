/*
 * While its box is checked, passes captured blocks to two consumers: a skimmer, which reports to
 * the station log and through it to onCallHeard, and a waterfall, which gathers samples into
 * windowed spectra of fixed length and keeps them in a ring of rows. A block at a new rate clears
 * the log and rebuilds both through start, which sets the sizes addRow relies on; Clear forces the
 * same rebuild by zeroing the rate.
 */
#include "app/skimmer_mode.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sv {
namespace {

// The waterfall's spectra last about 85 ms at any rate: a dot at 30 WPM shows.
constexpr double kSpectrumSeconds = 0.085;

int PowerOfTwoNear(double n) {
  // Rounds down within 256 to 16384, not to the nearest: 48000 Hz asks for 4080 samples and gets
  // 2048, 8000 Hz asks for 680 and gets 512.
  int p = 256;
  while (p * 2 <= n && p < 16384) p *= 2;
  return p;
}

// "CQ ... DE G4XYZ" and a contest's "CQ TEST G4XYZ" are calls; "DL1ABC DE G4XYZ" gives the
// call in a QSO; a call sent twice stands alone.
CallContext SpotContext(skimmer::CallContext context) {
  switch (context) {
    case skimmer::CallContext::CqDe:
    case skimmer::CallContext::Contest:
      return CallContext::AfterCq;
    case skimmer::CallContext::AfterDe:
      return CallContext::AfterDe;
    case skimmer::CallContext::SentTwice:
      break;
  }
  return CallContext::Plain;
}

}  // namespace

HeardCall HeardCallOf(const skimmer::StationEntry& station, std::int64_t sample, int rate) {
  return {station.pitchHz,
          station.call,
          SpotContext(station.callContext),
          station.wpm,
          station.snrKnown ? station.snrDb : 0,
          rate > 0 ? static_cast<double>(sample) / rate : 0};
}

SkimmerMode::SkimmerMode(MainForm& form) : form_(form) {
  log_.onCallHeard = [this](const skimmer::StationEntry& station, std::int64_t sample) {
    if (onCallHeard) onCallHeard(HeardCallOf(station, sample, rate_));
  };
  // Unchecking the box stops the skimmer; checking it again starts with an empty list.
  auto clicked = form_.chkSkimmer.onClick;
  form_.chkSkimmer.onClick = [this, clicked] {
    if (clicked) clicked();
    if (!open()) Clear();
  };
}

SkimmerMode::~SkimmerMode() = default;

void SkimmerMode::start(int rate) {
  rate_ = rate;
  skimmer_ = skimmer::Skimmer::Create(rate, log_).skimmer;  // null at a rate it cannot use
  const int size = PowerOfTwoNear(rate * kSpectrumSeconds);
  fft_ = std::make_unique<robust::RealSpectrum>(size);
  window_.resize(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i)
    window_[static_cast<std::size_t>(i)] =
        static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / size));
  pending_.assign(window_.size(), 0.0f);
  pendingCount_ = 0;
  binHz_ = static_cast<double>(rate) / size;
  const double low = skimmer_ ? skimmer_->options().lowestHz : 150;
  const double high = skimmer_ ? skimmer_->options().highestHz : 0.45 * rate;
  // Both edges round inward, so no column lies outside the band: with 150 to 3600 Hz at 8000 Hz
  // and 512 points, bins are 15.625 Hz wide and columns run from bin 10 to 230, 221 in all.
  firstBin_ = static_cast<int>(std::ceil(low / binHz_));
  columns_ = std::max(1, static_cast<int>(high / binHz_) - firstBin_ + 1);
  lowHz_ = firstBin_ * binHz_;
  rows_.assign(static_cast<std::size_t>(columns_) * kWaterfallRows, -200.0f);
  newestRow_ = -1;
  rowCount_ = 0;
}

void SkimmerMode::Clear() {
  log_.clear();
  skimmer_.reset();
  rate_ = 0;
  rowCount_ = 0;
  newestRow_ = -1;
  rowsChanged_ = true;
}

void SkimmerMode::Feed(const Capture& capture, int samples, int rate) {
  if (!open() || samples <= 0) return;
  if (rate != rate_) {
    log_.clear();
    start(rate);
  }
  block_.resize(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i)
    block_[static_cast<std::size_t>(i)] = static_cast<float>(capture.ReadSample(i));
  if (skimmer_) skimmer_->process(block_);
  log_.trim(kMostStations);
  // Capture blocks need not match the spectrum's length: a short remainder waits in pending_ for
  // the next block, and a long block can add several rows.
  for (float x : block_) {
    pending_[pendingCount_++] = x;
    if (pendingCount_ == pending_.size()) {
      addRow();
      pendingCount_ = 0;
    }
  }
}

void SkimmerMode::addRow() {
  float* in = fft_->input();
  for (std::size_t i = 0; i < pending_.size(); ++i) in[i] = pending_[i] * window_[i];
  fft_->transform();
  newestRow_ = (newestRow_ + 1) % kWaterfallRows;
  rowCount_ = std::min(rowCount_ + 1, kWaterfallRows);
  ++lines_;
  float* out = &rows_[static_cast<std::size_t>(newestRow_) * static_cast<std::size_t>(columns_)];
  const double scale = 4.0 / (static_cast<double>(pending_.size()) * pending_.size());
  for (int c = 0; c < columns_; ++c) {
    const auto b = static_cast<std::size_t>(firstBin_ + c);
    const double power = scale * fft_->power(static_cast<int>(b));
    // The small addend keeps the logarithm finite: zero power reads -200 dB, the same level start
    // fills the rows with.
    out[c] = static_cast<float>(10 * std::log10(power + 1e-20));
  }
  rowsChanged_ = true;
}

const float* SkimmerMode::row(int newest) const {
  // Adding kWaterfallRows keeps the index from going negative: with the newest row at 2, asking
  // for 5 rows back gives 297. Callers must keep `newest` from 0 to below rows().
  const int r = (newestRow_ - newest + kWaterfallRows) % kWaterfallRows;
  return &rows_[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_)];
}

bool SkimmerMode::takeChanged() {
  // The log is asked first because || skips its right side: the other way round, a changed
  // waterfall would leave the log's own change unread until a later call.
  const bool changed = log_.takeChanged() || rowsChanged_;
  rowsChanged_ = false;
  return changed;
}

}  // namespace sv
