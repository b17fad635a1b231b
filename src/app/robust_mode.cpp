#include "app/robust_mode.h"

#include <algorithm>
#include <cmath>

#include "core/numbers.h"
#include "cw/pane_writer.h"
#include "cw/tuning_controls.h"

namespace sv {
namespace {

// Half widths of the search around the tone with Lock Freq wide and narrow.
constexpr double kWideLockHz = 100;
constexpr double kNarrowLockHz = 25;
constexpr Color kBlack = 0;
// The "S p a c e" slider scales the word gap learnt from the sender by value / 30: its start
// value leaves the gap as learnt, 90 triples it, 0 lets any pause a little longer than a
// character gap end a word.
constexpr double kLearntWordGapSpace = 30;

}  // namespace

RobustMode::RobustMode(MainForm& form, DecodeFlags& flags, KeyState& key, TextPane& pane)
    : form_(form), flags_(flags), key_(key), pane_(pane) {}

bool RobustMode::active() const {
  return flags_.CwMode && form_.chkRobust.checked();
}

void RobustMode::Restart() {
  decoder_.reset();
  rate_ = 0;
  wpm_ = 0;
}

void RobustMode::Feed(const Capture& capture, int samples, int rate) {
  if (rate != rate_) {
    // A rate the decoder cannot use leaves it out: the pane stays empty.
    auto made = robust::MakeRobustCwDecoder(rate, *this);
    decoder_ = made.ok() ? std::move(made).take() : nullptr;
    rate_ = rate;
    if (!decoder_) return;
    // A new decoder starts as the controls stand.
    ApplyLocks();
    if (form_.Shape1.visible() && wpm_ > 0) decoder_->setSpeed(wpm_);  // at the speed shown
  }
  if (!decoder_) return;
  FollowControls();
  block_.resize(static_cast<std::size_t>(std::max(samples, 0)));
  for (int i = 0; i < samples; ++i) block_[i] = static_cast<float>(capture.ReadSample(i));
  if (onHeard) onHeard(block_);
  decoder_->process(block_);
}

void RobustMode::FollowControls() {
  // The controls are read as they stand at each block, whichever handler of theirs ran first:
  // the filter, Lock Speed and the slider as the window's own decoder reads them, Lock Freq
  // when its state changes (a tune by a click on the plot holds until then).
  decoder_->setNarrowFilter(flags_.FilterOn);
  decoder_->holdSpeed(form_.Shape1.visible());
  decoder_->setWordGapScale(form_.VScroll2.value() / kLearntWordGapSpace);
  if (std::pair(flags_.FreqLock, flags_.NarrowLock) != appliedLock_) ApplyLocks();
}

void RobustMode::ApplyLocks() {
  appliedLock_ = {flags_.FreqLock, flags_.NarrowLock};
  if (!flags_.FreqLock) {
    decoder_->limitSearch(0, 0);
  } else {
    // Around the display's middle: the tone while the display follows it, else where the user
    // tuned it.
    decoder_->limitSearch(kDisplayCentre * form_.CenterF.value(),
                          flags_.NarrowLock ? kNarrowLockHz : kWideLockHz);
  }
}

void RobustMode::Finish() {
  if (decoder_) decoder_->finish();
}

void RobustMode::SetSpeed(double wpm) {
  speed(wpm);
  if (decoder_) decoder_->setSpeed(wpm);
}

void RobustMode::InstallHandlers() {
  // Each control keeps its own handling; the robust decoder's part, only while it is in use,
  // depends on none of the state that handling changes, so either may be installed first. The
  // controls that only set a state are read at each block instead (FollowControls).
  auto chain = [](std::function<void()>& handler, std::function<void()> extra) {
    handler = [first = handler, extra] {
      if (first) first();
      extra();
    };
  };
  chain(form_.chkRobust.onClick, [this] { Restart(); });
  chain(form_.Command2.onClick, [this] {  // Sync
    if (active() && decoder_) decoder_->restartSpeed();
  });
  for (auto [button, factor] : {std::pair{&form_.Command3, 1 / 0.9}, {&form_.Command7, 0.9}}) {
    chain(button->onClick, [this, factor = factor] {  // speed arrows
      if (!active() || !decoder_) return;
      SetSpeed(std::clamp((wpm_ > 0 ? wpm_ : 20) * factor, 5.0, 60.0));
    });
  }
  auto plotClick = form_.Picture1.onMouseDown;
  form_.Picture1.onMouseDown = [this, plotClick](MouseButton button, double x, double y) {
    // The clicked frequency on the axis as labelled before the click retunes it.
    const double f0 = LeadingNumber(form_.Label9[0].caption());
    const double f10 = LeadingNumber(form_.Label9[10].caption());
    if (plotClick) plotClick(button, x, y);
    if (x >= 0 && x <= 1000 && y >= 0 && y <= 1000) Tune(f0 + (f10 - f0) * x / 1000);
  };
}

void RobustMode::Tune(double hz) {
  if (active() && decoder_) decoder_->tune(hz);
}

void RobustMode::character(std::string_view text, std::int64_t, std::int64_t) {
  TrimPane(pane_);
  AppendToPane(pane_, text, kBlack);
}

void RobustMode::wordGap(std::int64_t) {
  const std::u16string text = pane_.text();
  if (!text.empty() && text.back() != u' ') AppendToPane(pane_, " ", kBlack);
}

void RobustMode::pitch(double hz) {
  // The display follows the tone as the centre tracking does: its middle on the tone.
  if (flags_.FreqLock || form_.Shape1.visible() || flags_.FilterOn) return;
  form_.CenterF.setValue(
      static_cast<int>(std::clamp(RoundHalfEven(hz / kDisplayCentre), 0.0, 3000.0)));
}

void RobustMode::speed(double wpm) {
  wpm_ = wpm;
  form_.CWSp.setCaption(std::to_string(static_cast<int>(std::lround(wpm))));
}

void RobustMode::key(bool down, double snrDb, std::int64_t) {
  // The strip's level: 1 for key up, the mark's signal-to-noise ratio in dB (2..35) for down.
  key_.WaterfallLevel =
      down ? static_cast<int16_t>(std::clamp(std::lround(snrDb), 2L, 35L)) : int16_t{1};
}

}  // namespace sv
