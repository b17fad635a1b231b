/*
 * Checks the options in a fixed order and returns the message for the first one that fails, or an
 * empty string when they pass; PlanKeying keys nothing unless it gets the empty string. Basic
 * values come first because later checks build on them: the character speed bounds the Farnsworth
 * speed, and the sample rate and pitch decide which offsets and pass bands fit. Details of several
 * optional features are looked at only when the feature is on.
 */
#include <cmath>

#include "cwgen/cw_generator.h"
#include "cwgen/morse_code.h"

namespace cwgen {
namespace {

// Both ends count as inside. NaN fails the comparisons, so it gives false.
bool InRange(double value, double low, double high) {
  return value >= low && value <= high;
}

// Both limits are exclusive: with a 700 Hz pitch, an offset of -700 Hz lands on 0 Hz and is
// refused.
bool Audible(const Options& o, double offsetHz) {
  return o.pitchHz + offsetHz > 0 && o.pitchHz + offsetHz < o.sampleRate / 2.0;
}

// The conditions of the path and the receiver: bug, chirp, channel, filter, AGC, answer.
std::string ValidateConditions(const Options& o) {
  if (!(o.bugDashRatio == 0 || InRange(o.bugDashRatio, 1.5, 10))) {
    return "the bug's dash/dot ratio must be 0 (off) or between 1.5 and 10";
  }
  if (!InRange(o.chirpHz, -500, 500)) return "chirp must be between -500 and 500 Hz";
  if (o.chirpHz != 0 && !InRange(o.chirpSettleMs, 0.1, 1000)) {
    return "the chirp's settling time must be between 0.1 and 1000 ms";
  }
  if (!InRange(o.channel.spreadHz, 0, 50)) {
    return "the channel's frequency spread must be between 0 (off) and 50 Hz";
  }
  if (!InRange(o.channel.delayMs, 0, 20)) return "the channel's delay must be between 0 and 20 ms";
  if (o.receiverFilter != ReceiverFilter::kNone) {
    const auto [low, high] = PassBand(o.receiverFilter, o.pitchHz);
    // kSsb reaches 2700 Hz, so it needs a sample rate above 5400 Hz although 4000 passes the
    // general check; kCw needs a pitch above 250 Hz.
    if (!(low > 0 && high < o.sampleRate / 2.0)) {
      return "the receiver's pass band must lie above 0 Hz and below half the sample rate";
    }
  }
  // The attack may be 0 but the decay may not: a decay step of 1 would drop the level to its floor
  // in a single sample.
  if (o.agc.on && !(InRange(o.agc.attackMs, 0, 1000) && InRange(o.agc.decayMs, 1, 10000) &&
                    InRange(o.agc.hangMs, 0, 10000))) {
    return "the AGC's attack must be 0 to 1000 ms, its decay 1 to 10000 ms, its hang 0 to 10000 ms";
  }
  if (!o.answerText.empty()) {
    // Blanks and characters without a Morse code leave nothing to key, so a non-empty text can
    // still fail here.
    if (SplitIntoCharacters(o.answerText).empty()) return "the answer needs a text to key";
    if (!Audible(o, o.answerOffsetHz)) {
      return "the answering station must be above 0 Hz and below half the sample rate";
    }
    if (!InRange(o.answerLevelDb, -60, 20)) {
      return "the answering station's level must be between -60 and +20 dB";
    }
    if (!(o.answerWpm == 0 || InRange(o.answerWpm, 1, 200))) {
      return "the answering station's speed must be 0 (same) or between 1 and 200 wpm";
    }
    if (!InRange(o.answerPauseMs, 0, 600000)) return "the pause must be between 0 and 600000 ms";
  }
  return {};
}

}  // namespace

std::string Validate(const Options& o) {
  if (!InRange(o.wpm, 1, 200)) return "wpm must be between 1 and 200";
  // Equal speeds are accepted; SpacingUnitMs then returns the plain dot length.
  if (!(o.farnsworthWpm == 0 || InRange(o.farnsworthWpm, 1, o.wpm))) {
    return "farnsworth speed must be 0 (off) or between 1 and the character speed";
  }
  if (o.sampleRate < 4000 || o.sampleRate > 384000) {
    return "sample rate must be between 4000 and 384000 Hz";
  }
  if (!(o.pitchHz > 0 && o.pitchHz < o.sampleRate / 2.0)) {
    return "pitch must be above 0 Hz and below half the sample rate";
  }
  if (!InRange(o.levelDbfs, -120, 20)) return "level must be between -120 and +20 dBFS";
  // There is only a lower limit, so infinity passes as no noise; the negated comparison still
  // refuses NaN.
  if (!(o.snrDb >= -60)) return "SNR must be at least -60 dB";
  if (!InRange(o.jitter, 0, 1)) return "jitter must be between 0 and 1";
  if (!InRange(o.fadeDepthDb, 0, 100)) return "fading depth must be between 0 and 100 dB";
  if (o.fadeDepthDb > 0 && !(o.fadeRateHz > 0 && o.fadeRateHz <= 100)) {
    return "fading rate must be above 0 and at most 100 Hz";
  }
  if (!InRange(o.riseMs, 0, 100)) return "rise time must be between 0 and 100 ms";
  if (!InRange(o.driftHzPerMinute, -600, 600)) {
    return "drift must be between -600 and 600 Hz per minute";
  }
  if (o.qrmOffsetHz != 0) {
    if (!Audible(o, o.qrmOffsetHz)) {
      return "the second station must be above 0 Hz and below half the sample rate";
    }
    if (!InRange(o.qrmLevelDb, -60, 20)) {
      return "the second station's level must be between -60 and +20 dB";
    }
    if (!(o.qrmWpm == 0 || InRange(o.qrmWpm, 1, 200))) {
      return "the second station's speed must be 0 (same) or between 1 and 200 wpm";
    }
    if (SplitIntoCharacters(o.qrmText).empty()) return "the second station needs a text to key";
  }
  if (o.carrierOffsetHz != 0) {
    if (!Audible(o, o.carrierOffsetHz)) {
      return "the carrier must be above 0 Hz and below half the sample rate";
    }
    if (!InRange(o.carrierLevelDb, -60, 40)) {
      return "the carrier's level must be between -60 and +40 dB";
    }
  }
  if (!InRange(o.crashesPerSecond, 0, 100)) {
    return "crashes per second must be between 0 and 100";
  }
  if (!InRange(o.crashLevelDb, 0, 80)) return "the crash level must be between 0 and 80 dB";
  // Zero is accepted even with a long rise time, since the keying plan widens both to at least
  // half of riseMs.
  if (!InRange(o.leadInMs, 0, 600000) || !InRange(o.tailMs, 0, 600000)) {
    return "lead-in and tail must be between 0 and 600000 ms";
  }
  return ValidateConditions(o);
}

}  // namespace cwgen
