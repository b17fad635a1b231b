#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cwgen/receiver.h"
#include "cwgen/watterson_channel.h"
#include "cwgen/wav_writer.h"

namespace cwgen {

struct Options {
  double wpm = 20;           // character speed, PARIS timing: dot = 1200 / wpm ms
  double farnsworthWpm = 0;  // overall speed with stretched gaps between characters, 0 = off
  double pitchHz = 700;
  int sampleRate = 48000;
  double levelDbfs = -6;  // peak of the unfaded keyed tone; 0 dBFS = a peak of 32767
  // Signal-to-noise ratio of added white Gaussian noise, in dB, measured in a 500 Hz
  // bandwidth: the power of the unfaded key-down tone (peak^2 / 2) over the noise power
  // that falls into 500 Hz. The noise is spread evenly from 0 to sampleRate / 2, so its
  // total power is the 500 Hz power times (sampleRate / 2) / 500. Infinity = no noise.
  // The noise runs through the whole clip, lead-in and tail included.
  double snrDb = std::numeric_limits<double>::infinity();
  // Timing jitter: every mark and space is stretched by 1 + jitter * g, g standard normal,
  // but kept at no less than a tenth of its nominal length.
  double jitter = 0;
  // Slow sinusoidal fading (QSB): the tone swings between full level and fadeDepthDb below
  // it, starting at full level, fadeRateHz times a second. 0 dB = no fading.
  double fadeDepthDb = 0;
  double fadeRateHz = 0.2;
  // Raised-cosine key shaping against clicks: each edge takes riseMs and is centred on the
  // ideal key time, so the half-amplitude points keep the ideal element lengths. An element
  // shorter than riseMs is shaped over its own length.
  double riseMs = 5;
  // The oscillator is keyed with the tone, as in some older transmitters, instead of running
  // on through the gaps: every mark starts at a random phase.
  bool keyedOscillator = false;
  // Slow drift of the pitch: it moves this many Hz per minute from pitchHz at the start.
  double driftHzPerMinute = 0;
  // A second station keying its own text (qrmText over and over, from the start of the clip)
  // at qrmOffsetHz from the pitch, qrmLevelDb relative to the tone, at qrmWpm (0 = the same
  // speed as the tone). Offset 0 = no second station.
  double qrmOffsetHz = 0;
  double qrmLevelDb = -6;
  double qrmWpm = 0;
  std::string qrmText = "CQ TEST DE K1XYZ K1XYZ TEST";
  // A steady carrier through the whole clip at carrierOffsetHz from the pitch, carrierLevelDb
  // relative to the tone. Offset 0 = no carrier.
  double carrierOffsetHz = 0;
  double carrierLevelDb = 0;
  // Static crashes: bursts of white noise 1 to 20 ms long, their start times random at
  // crashesPerSecond on average, each crashLevelDb over the noise (over the tone's key-down
  // power when there is no noise), dying away exponentially.
  double crashesPerSecond = 0;
  double crashLevelDb = 30;
  // Bug keying (a semi-automatic key): dots, and the gaps after them inside a character, come
  // from the key's machine at exact length; the operator times the dashes, bugDashRatio dots
  // long, and every other gap by hand, each with the spread of `jitter`. 0 = off.
  double bugDashRatio = 0;
  // Chirp: every mark starts chirpHz above the pitch (below when negative), and the offset
  // dies away exponentially, to 5 % after chirpSettleMs. 0 Hz = none.
  double chirpHz = 0;
  double chirpSettleMs = 20;
  // The Watterson two-path channel (fading over the ionosphere). With it the SNR is the mean
  // key-down power over the noise in 500 Hz.
  WattersonSettings channel;
  // The receiver: its IF filter shapes signal and noise, then its AGC sets the level. With
  // the AGC on, the peak the AGC aims for is levelDbfs.
  ReceiverFilter receiverFilter = ReceiverFilter::kNone;
  AgcSettings agc;
  // A QSO turn: after the text and answerPauseMs of silence, a second station keys
  // answerText at answerOffsetHz from the pitch, at answerWpm (0 = the same speed), its
  // level answerLevelDb relative to the tone. It takes the same channel, with its own fading,
  // but keys cleanly: no jitter, bug, chirp or drift. Empty text = no answer.
  std::string answerText;
  double answerPauseMs = 1000;
  double answerOffsetHz = 0;
  double answerWpm = 0;
  double answerLevelDb = 0;
  double leadInMs = 500;   // silence before the first mark, at least riseMs / 2
  double tailMs = 500;     // silence after the last mark, at least riseMs / 2
  std::uint32_t seed = 1;  // the noise and the jitter are fixed by the seed
};

// One key-down interval, in ms from the start of the clip, at the half-amplitude points.
struct KeyEvent {
  double startMs = 0;
  double endMs = 0;
};

struct KeyingPlan {
  std::vector<KeyEvent> events;
  std::vector<KeyEvent> answer;  // the answering station's key-downs, after events
  double lengthMs = 0;           // the whole clip: lead-in, keying, the answer and tail
};

// The longest clip Generate makes (2 GiB of 16-bit samples, over 6 hours at 48 kHz).
constexpr std::size_t kMaxClipSamples = std::size_t{1} << 30;

// Empty when the options can be keyed, otherwise what is wrong, e.g. "wpm must be between 1
// and 200".
std::string Validate(const Options& options);

// The key-down intervals for a text (see SplitIntoCharacters for what the text may hold),
// including the jitter and bug timing that Generate applies with the same options, and the
// answering station's.
KeyingPlan PlanKeying(const std::string& text, const Options& options);

// The options the answering station of a QSO turn keys with, its first mark at startMs.
Options AnsweringStation(const Options& options, double startMs);

// The keyed text as 16-bit mono samples at options.sampleRate. Samples saturate at the
// int16 range; clippedSamples, when given, receives how many did. Empty when the options are
// invalid or the clip would exceed kMaxClipSamples.
std::vector<std::int16_t> Generate(const std::string& text, const Options& options,
                                   std::size_t* clippedSamples = nullptr);

}  // namespace cwgen
