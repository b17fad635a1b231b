#include "cw/tone_detector.h"

#include <limits>

#include "core/numbers.h"

namespace sv {

namespace {

// Single-precision copy of a passband edge; an edge beyond the single range becomes an infinity,
// which compares the same way the edge itself would.
float ToSingle(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax) return std::numeric_limits<float>::infinity();
  if (value < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

}  // namespace

double ToneDetector::BoxNumber::value() {
  if (box_.text() != text_) {
    text_ = box_.text();
    value_ = LeadingNumber(text_);
  }
  return value_;
}

ToneDetector::ToneDetector(Clock& clock, MainForm& form, const PlotPoints& points,
                           DecodeFlags& flags, KeyState& key, SpeedState& speed, Decoder& decoder,
                           WordHandler& words)
    : clock_(clock),
      form_(form),
      points_(points),
      flags_(flags),
      key_(key),
      speed_(speed),
      decoder_(decoder),
      words_(words),
      fMax_(form.txtFMax),
      fMin_(form.txtFMin) {}

void ToneDetector::beginPass() {
  key_.PeakY = 1000;
}

void ToneDetector::bin(int32_t i) {
  if (!flags_.CwMode) return;
  const double y = points_.BinY;

  // The strongest tone anywhere in the spectrum, for the centre tracking after the pass.
  if (y < 800 && y < key_.PeakY) {
    key_.PeakY = y;
    key_.PeakFound = true;
    key_.PeakFreq = points_.BinFreq;
  }

  const bool inPassband = InPassband();
  // Without a latching setup the detector listens to every passband bin.
  if (!form_.AltSetup.checked() && !flags_.NarrowLock) flags_.LockBin = 0;
  const bool allowed = flags_.LockBin == i || flags_.LockBin == 0;

  if (flags_.AgcOn && inPassband && allowed) Agc();

  // Any passband bin may key the tone on; only the latched bin may key it off.
  if (y < form_.Thresh.value() && !key_.ToneOn && inPassband) {
    ToneOnEdge(i);
  } else if (y >= 1.03 * form_.Thresh.value() && key_.ToneOn && inPassband && allowed) {
    ToneOffEdge();
  }
  CharacterGap();
}

bool ToneDetector::InPassband() {
  // The CenterF handling keeps Freq-Min at half of Freq-Max, so this is the middle of the plot.
  const double centre = fMax_.value() - fMin_.value() / 2;
  const double halfWidth = flags_.FilterOn ? 5 : 100;
  key_.PassLow = centre - halfWidth;
  key_.PassHigh = centre + halfWidth;
  const float f = points_.BinFreq;
  return ToSingle(key_.PassLow) < f && f < ToSingle(key_.PassHigh);
}

void ToneDetector::Agc() {
  // Keep the threshold 30 plot units (about a quarter division) below the tone's level,
  // never above y 880 and never chasing a tone weaker than y 950.
  const double level = points_.BinY + 30;
  if (level < 880) {
    form_.Thresh.setValue(880);
  } else if (level <= 980) {
    if (const auto rounded = RoundToInt32(level)) form_.Thresh.setValue(*rounded);
  }
}

void ToneDetector::ToneOnEdge(int32_t i) {
  key_.ToneOn = true;
  if ((form_.AltSetup.value() == 1 || flags_.NarrowLock) && flags_.LockBin == 0) {
    if (const auto bin = RoundToInt16(i)) flags_.LockBin = *bin;
  }
  key_.EdgeTime = Now();
  key_.KeyDownTime = Now();
  key_.CharEnd = false;
  if (const auto level = RoundToInt16((1000 - points_.BinY) / 30)) key_.WaterfallLevel = *level;
}

void ToneDetector::ToneOffEdge() {
  // A speed figure below 5 means the estimate has lost the sender: start over and re-tune.
  if (LeadingNumber(form_.CWSp.caption()) < 5 && !flags_.FreqLock) ReSync();

  // A drop-out shorter than a fifth of a dot is fading or noise, not the end of the mark.
  const double markMs = Now() - key_.EdgeTime;
  if (0.2 * speed_.DotMs < markMs) {
    key_.ToneOn = false;
    decoder_.DECode(0);
    key_.EdgeTime = Now();
    key_.WaterfallLevel = 1;
  }
}

void ToneDetector::ReSync() {
  speed_.SyncRequest = true;
  speed_.DashMs = 0;
  speed_.RefDashMs = 0;
  speed_.DotMs = 0;
  form_.CWSp.setCaption("0");
  form_.Shape1.setVisible(false);
  form_.CenterF.setValue(1000);
}

void ToneDetector::CharacterGap() {
  if (points_.BinY >= form_.Thresh.value() && !key_.ToneOn &&
      key_.EdgeTime + 0.6 * speed_.DashMs <= Now()) {
    key_.CharEnd = true;
    decoder_.DECode(0);
    words_.HandleWordEnd();
  }
}

void ToneDetector::endPass() {
  if (!key_.PeakFound || flags_.FreqLock) return;
  key_.PeakFound = false;
  if (form_.Shape1.visible() || flags_.FilterOn) return;
  // CenterF is the plot's upper limit and the display centre sits at 0.75 of it, so 1.325 x the
  // peak frequency puts the peak (almost exactly) in the middle of the plot.
  double c = key_.PeakFreq / 2 * 2.65;
  if (c < 0) c = 0;
  if (c > 3000) c = 3000;
  if (const auto rounded = RoundToInt32(c)) form_.CenterF.setValue(*rounded);
}

}  // namespace sv
