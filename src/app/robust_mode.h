// The robust decoder in the window: with "Robust decoder" checked, decode mode feeds it the raw
// audio blocks and shows what it hears: characters in the pane, the speed in CWSp, the key in
// the waterfall strip and the tone in the tuning display. The tuning controls act on it. It
// leaves every specified behaviour alone while the box is unchecked.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "audio/capture.h"
#include "core/decode_flags.h"
#include "core/main_form.h"
#include "core/ports.h"
#include "cw/decoder_state.h"
#include "robust_cw/robust_cw_decoder.h"

namespace sv {

class RobustMode : public robust::RobustCwListener {
 public:
  RobustMode(MainForm& form, DecodeFlags& flags, KeyState& key, TextPane& pane);

  // Decode mode with the box checked.
  bool active() const;
  // Adds its part to the handlers of Sync, the speed arrows, the plot and the box.
  void InstallHandlers();
  // One finished block of `samples` samples at `rate` Hz, read before the FFT.
  void Feed(const Capture& capture, int samples, int rate);
  // Forgets the signal (entering decode mode, checking the box).
  void Restart();
  // The recording has ended: the word in progress goes to the pane without waiting for its gap.
  void Finish();
  // Sets the speed it expects, as the speed arrows do.
  void SetSpeed(double wpm);
  // Shown each block as the decoder hears it: a watcher of its input.
  std::function<void(std::span<const float>)> onHeard;
  // Tunes it to a tone, as a click on the plot does (the Skimmer window's double click).
  void Tune(double hz);
  // The tone it listens to; 0 while it has none or is not in use.
  double TunedHz() const { return decoder_ ? decoder_->tunedHz() : 0; }

  // The decoder's events.
  void character(std::string_view text, std::int64_t, std::int64_t) override;
  void wordGap(std::int64_t) override;
  void pitch(double hz) override;
  void speed(double wpm) override;
  void key(bool down, double snrDb, std::int64_t) override;

 private:
  void FollowControls();
  void ApplyLocks();

  MainForm& form_;
  DecodeFlags& flags_;
  KeyState& key_;
  TextPane& pane_;
  std::unique_ptr<robust::RobustCwDecoder> decoder_;
  int rate_ = 0;
  std::vector<float> block_;
  double wpm_ = 0;
  std::pair<bool, bool> appliedLock_;  // Lock Freq on, narrow: as last applied
};

}  // namespace sv
