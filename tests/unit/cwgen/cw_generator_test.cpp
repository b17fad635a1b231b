/*
 * Measures the samples Generate returns and holds them against the options and the plan they came
 * from. A typical test sets up Options, takes the start and end of each mark from PlanKeying,
 * calls Generate with the same text and options, and measures the clip at those times. Both calls
 * must get the same text, options and seed, or the plan no longer describes the clip. Times are in
 * milliseconds and SampleAt turns them into sample indices; where 48000 is written out, the test
 * relies on the default sample rate. Other tests compare two clips that differ in one option, or
 * check that unusable options and overlong clips give an empty result.
 */
#include "cwgen/cw_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>

#include "signal_measurements.h"

namespace cwgen {
namespace {

using test::MeasureMarks;
using test::SampleAt;
using test::ToneEnvelope;

// For ratios of amplitudes: half the amplitude is -6.02 dB. Ratios of powers need 10 log10, which
// the tests below write out.
double ToDb(double ratio) {
  return 20 * std::log10(ratio);
}

// Largest absolute sample from first up to, but not including, last. An empty range also gives 0,
// so a check for silence proves something only if first lies below last.
double PeakBetween(const std::vector<std::int16_t>& x, std::size_t first, std::size_t last) {
  double peak = 0;
  for (std::size_t n = first; n < last; ++n)
    peak = std::max(peak, std::abs(static_cast<double>(x[n])));
  return peak;
}

// The cases cover hard keying, several rise times and a jittered plan. The last one also shows
// that PlanKeying and Generate arrive at the same jitter from the same seed.
TEST(Generate, KeysTheToneExactlyWhereThePlanSays) {
  const struct {
    double wpm;
    double riseMs;
    double jitter;
  } cases[] = {{25, 5, 0}, {25, 0, 0}, {12, 10, 0}, {40, 3, 0}, {20, 5, 0.2}};
  for (const auto& c : cases) {
    Options options;
    options.wpm = c.wpm;
    options.riseMs = c.riseMs;
    options.jitter = c.jitter;
    options.pitchHz = 750;  // 64 samples a period at 48 kHz
    const std::string text = "CQ <SK> 73";
    const KeyingPlan plan = PlanKeying(text, options);
    const std::vector<std::int16_t> clip = Generate(text, options);
    // The clip is as long as the plan, to the sample, with lead-in and tail included.
    ASSERT_EQ(clip.size(), SampleAt(plan.lengthMs, options.sampleRate));

    const auto marks = MeasureMarks(ToneEnvelope(clip, options.sampleRate, 750), 48000);
    const std::string what = std::to_string(c.wpm) + " WPM, rise " + std::to_string(c.riseMs) +
                             ", jitter " + std::to_string(c.jitter) + ", mark ";
    // The counts must agree before the loop uses one index for both lists.
    ASSERT_EQ(marks.size(), plan.events.size()) << what;
    // One sample at 48 kHz is 1 / 48 = 0.0208 ms, hence the tolerance of 0.021 ms.
    for (std::size_t i = 0; i < marks.size(); ++i) {
      // Within one sample of the plan.
      EXPECT_NEAR(marks[i].startMs, plan.events[i].startMs, 0.021) << what << i;
      EXPECT_NEAR(marks[i].endMs, plan.events[i].endMs, 0.021) << what << i;
    }
  }
}

// The rise is centred on the plan's start of the mark: with 8 ms, the sound begins 4 ms before it
// and reaches full level 4 ms after it.
TEST(Generate, ShapesTheEdgesOverTheRiseTime) {
  Options options;
  options.riseMs = 8;
  const KeyingPlan plan = PlanKeying("T", options);
  const auto clip = Generate("T", options);
  const double startMs = plan.events[0].startMs;
  // Without noise the lead-in is exactly zero, so the first other sample belongs to the ramp. The
  // ramp's very first samples may still round to 0, which the 0.1 ms below allows for.
  const auto firstSound = std::find_if(clip.begin(), clip.end(), [](auto s) { return s != 0; });
  const double firstSoundMs = static_cast<double>(firstSound - clip.begin()) / 48.0;
  EXPECT_NEAR(firstSoundMs, startMs - 4, 0.1);

  // Still rising 1 ms before the edge's end, at full level from then on.
  const double amplitude = 32767 * std::pow(10.0, -6.0 / 20);
  // The window of 1 ms is longer than half a period at 700 Hz, 0.71 ms, so it holds a crest of the
  // tone and cannot pass by falling between two.
  EXPECT_LT(PeakBetween(clip, SampleAt(startMs + 2, 48000), SampleAt(startMs + 3, 48000)),
            0.99 * amplitude);
  // Several periods at full level; the tolerance of 1 is a single step of the 16-bit samples.
  EXPECT_NEAR(PeakBetween(clip, SampleAt(startMs + 4, 48000), SampleAt(startMs + 10, 48000)),
              amplitude, 1);
}

TEST(Generate, SoundsAtThePitch) {
  const struct {
    double pitchHz;
    int rate;
  } cases[] = {{400, 48000}, {700, 8000}, {1000, 44100}, {2500, 11025}, {600.5, 22050}};
  for (const auto& c : cases) {
    Options options;
    options.pitchHz = c.pitchHz;
    options.sampleRate = c.rate;
    options.wpm = 5;  // a 720 ms dash
    const KeyingPlan plan = PlanKeying("T", options);
    const auto clip = Generate("T", options);
    // Rising zero crossings, interpolated, inside the full-level part of the dash.
    std::vector<double> crossings;
    // Leaving out 10 ms at each end keeps the ramps away and still leaves 700 ms, about 280
    // periods at the lowest pitch of 400 Hz.
    for (std::size_t n = SampleAt(plan.events[0].startMs + 10, c.rate);
         n < SampleAt(plan.events[0].endMs - 10, c.rate); ++n) {
      if (clip[n - 1] < 0 && clip[n] >= 0) {
        // Places the crossing on the straight line between the two samples: from -300 to 100 it
        // lies -300 / -400 = 0.75 of a sample after the first.
        crossings.push_back(static_cast<double>(n - 1) +
                            clip[n - 1] / static_cast<double>(clip[n - 1] - clip[n]));
      }
    }
    ASSERT_GT(crossings.size(), 100u);
    // N crossings enclose N - 1 periods. Only the first and last position enter the result, so the
    // error of a single crossing is spread over the whole dash.
    const double measuredHz =
        static_cast<double>(crossings.size() - 1) * c.rate / (crossings.back() - crossings[0]);
    EXPECT_NEAR(measuredHz, c.pitchHz, 0.05) << c.pitchHz << " Hz at " << c.rate;
  }
}

TEST(Generate, KeysThePeakLevelAndSilenceBetweenMarks) {
  for (const double dbfs : {0.0, -6.0, -20.0, -40.0}) {
    Options options;
    options.levelDbfs = dbfs;
    options.wpm = 10;
    const KeyingPlan plan = PlanKeying("TE", options);
    const auto clip = Generate("TE", options);
    // T gives the first event and E the second, with the gap between letters in between.
    const KeyEvent& dash = plan.events[0];
    const double peak =
        PeakBetween(clip, SampleAt(dash.startMs + 5, 48000), SampleAt(dash.endMs - 5, 48000));
    // At -40 dBFS the peak is only about 328, where 0.05 dB is roughly two steps, enough for the
    // rounding to whole samples.
    EXPECT_NEAR(ToDb(peak / 32767), dbfs, 0.05) << dbfs;
    // Full level holds through the mark: its power is that of a sine of that peak.
    const double rms = std::sqrt(test::MeanSquare(clip, SampleAt(dash.startMs + 10, 48000),
                                                  SampleAt(dash.endMs - 10, 48000)));
    EXPECT_NEAR(ToDb(rms * std::sqrt(2.0) / 32767), dbfs, 0.05) << dbfs;
    // Nothing sounds in the lead-in, the gap and the tail.
    EXPECT_EQ(PeakBetween(clip, 0, SampleAt(dash.startMs - 3, 48000)), 0);
    // The ramp reaches half the rise time beyond a mark's planned end, so silence is expected only
    // 3 ms later. From there on it must be exact zeros.
    EXPECT_EQ(PeakBetween(clip, SampleAt(dash.endMs + 3, 48000),
                          SampleAt(plan.events[1].startMs - 3, 48000)),
              0);
    EXPECT_EQ(PeakBetween(clip, SampleAt(plan.events[1].endMs + 3, 48000), clip.size()), 0);
  }
}

// 6 dB over full scale doubles the amplitude, so the sine lies beyond the limits for about two
// thirds of each period. Of the 8640 samples in a 180 ms dash that is about 5800, well over the
// 1000 asked for below.
TEST(Generate, SaturatesInsteadOfWrappingAround) {
  Options options;
  options.levelDbfs = 6;
  std::size_t clipped = 0;
  const auto clip = Generate("T", options, &clipped);
  EXPECT_EQ(*std::max_element(clip.begin(), clip.end()), 32767);
  EXPECT_EQ(*std::min_element(clip.begin(), clip.end()), -32768);
  EXPECT_GT(clipped, 1000u);
  // A wrapped sample would jump by about 65536; the steepest slope of this tone is
  // 2 pi x 700 / 48000 x 65000, about 6000 per sample.
  for (std::size_t n = 1; n < clip.size(); ++n) {
    // An assertion, so that a wrapped clip stops at its first jump and does not report thousands.
    ASSERT_LT(std::abs(clip[n] - clip[n - 1]), 7000) << n;
  }

  // A peak at exactly full scale does not count as clipped. The counter still holds the number
  // from the loud clip, so the 0 also shows that Generate sets it and does not add to it.
  options.levelDbfs = 0;
  Generate("T", options, &clipped);
  EXPECT_EQ(clipped, 0u);
}

TEST(Generate, AddsNoiseAtTheSignalToNoiseRatioIn500Hz) {
  for (const double snrDb : {0.0, 10.0, 20.0}) {
    Options options;
    // Leaves room for the noise. At 0 dB SNR the tone's rms of 733 is also the noise's share in
    // 500 Hz; over the full 24 kHz that grows by sqrt(48) to about 5080, and full scale is more
    // than six times that.
    options.levelDbfs = -30;
    options.wpm = 5;
    options.leadInMs = 2000;
    options.snrDb = snrDb;
    std::size_t clipped = 0;
    const auto noisy = Generate("T", options, &clipped);
    // Clipping would take power out of the noise and falsify the ratio.
    ASSERT_EQ(clipped, 0u);
    // An infinite ratio switches the noise off, so the dash can be measured alone.
    options.snrDb = INFINITY;
    const auto clean = Generate("T", options);
    // Copied by value, because the plan it comes from is gone at the end of this statement.
    const KeyEvent dash = PlanKeying("T", options).events[0];

    const double signalPower = test::MeanSquare(clean, SampleAt(dash.startMs + 10, 48000),
                                                SampleAt(dash.endMs - 10, 48000));
    // Noise alone fills the lead-in; 0.1 s blocks give 10 Hz bins, 50 of them in 500 Hz.
    const double noisePower = test::BandPower(noisy, 0, SampleAt(1900, 48000), 4800, 48000,
                                              options.pitchHz - 250, options.pitchHz + 250);
    EXPECT_NEAR(10 * std::log10(signalPower / noisePower), snrDb, 0.3) << snrDb;
    // The noise is white: its total power is (48000 / 2) / 500 times the 500 Hz share.
    const double totalPower = test::MeanSquare(noisy, 0, SampleAt(1900, 48000));
    EXPECT_NEAR(10 * std::log10(totalPower / noisePower), 10 * std::log10(48.0), 0.3);
  }
}

TEST(Generate, FadesBetweenFullLevelAndTheFadingDepth) {
  Options options;
  options.wpm = 1;  // a 3.6 s dash from 0.5 s on
  options.fadeDepthDb = 20;
  options.fadeRateHz = 0.5;  // full level at 0, 2 and 4 s, deepest at 1 and 3 s
  const auto clip = Generate("T", options);
  const auto envelope = ToneEnvelope(clip, options.sampleRate, options.pitchHz);
  const double amplitude = 32767 * std::pow(10.0, -6.0 / 20);
  // The range starts 0.1 s into the dash and stops 0.1 s before its end. It holds two full and two
  // deepest moments of the fade, and no keying edge that could pass for the minimum.
  const auto [low, high] = std::minmax_element(envelope.begin() + SampleAt(600, 48000),
                                               envelope.begin() + SampleAt(4000, 48000));
  EXPECT_NEAR(ToDb(*high / amplitude), 0, 0.1);
  EXPECT_NEAR(ToDb(*low / amplitude), -20, 0.1);
  const double deepestMs = static_cast<double>(low - envelope.begin()) / 48;
  // The minimum may be found at 1 s or at 3 s; the remainder after the 2 s period is 1000 ms for
  // both.
  EXPECT_NEAR(std::fmod(deepestMs, 2000), 1000, 5) << deepestMs;
}

// Equal seeds must give equal samples, not just similar sound, with noise, jitter and fading all
// in use.
TEST(Generate, RepeatsItselfForTheSameSeed) {
  Options options;
  options.snrDb = 10;
  options.jitter = 0.1;
  options.fadeDepthDb = 6;
  options.seed = 42;
  const auto first = Generate("CQ DE TEST", options);
  EXPECT_EQ(Generate("CQ DE TEST", options), first);
  options.seed = 43;
  EXPECT_NE(Generate("CQ DE TEST", options), first);

  // Noise and jitter draw from separate streams: jitter does not change the noise.
  options.seed = 42;
  options.jitter = 0;
  const auto steady = Generate("CQ DE TEST", options);
  // Only the lead-in can be compared, as jitter moves the marks after it. Taking off the whole
  // rise time stays clear of the first ramp, which begins half a rise before the mark.
  const std::size_t leadIn = SampleAt(options.leadInMs - options.riseMs, 48000);
  EXPECT_TRUE(std::equal(first.begin(), first.begin() + static_cast<long>(leadIn), steady.begin()));
}

// Several limits follow from the defaults: a Farnsworth speed of 25 is above the 20 WPM, an offset
// of -800 Hz from the 700 Hz pitch ends below zero, and an answer at -700 Hz ends at exactly 0,
// which is refused too.
TEST(Generate, RefusesOptionsItCannotKey) {
  const struct {
    const char* what;
    // A plain function pointer is enough, since none of the lambdas captures anything.
    void (*spoil)(Options&);
  } cases[] = {
      {"wpm 0", [](Options& o) { o.wpm = 0; }},
      {"wpm NaN", [](Options& o) { o.wpm = NAN; }},
      {"farnsworth above wpm", [](Options& o) { o.farnsworthWpm = 25; }},
      {"farnsworth negative", [](Options& o) { o.farnsworthWpm = -5; }},
      {"rate 0", [](Options& o) { o.sampleRate = 0; }},
      {"pitch at Nyquist", [](Options& o) { o.pitchHz = 24000; }},
      {"pitch 0", [](Options& o) { o.pitchHz = 0; }},
      {"level +30", [](Options& o) { o.levelDbfs = 30; }},
      {"level -inf", [](Options& o) { o.levelDbfs = -INFINITY; }},
      {"snr NaN", [](Options& o) { o.snrDb = NAN; }},
      {"snr -inf", [](Options& o) { o.snrDb = -INFINITY; }},
      {"jitter negative", [](Options& o) { o.jitter = -0.1; }},
      {"fade rate 0", [](Options& o) { o.fadeDepthDb = 10, o.fadeRateHz = 0; }},
      {"fade depth negative", [](Options& o) { o.fadeDepthDb = -3; }},
      {"rise negative", [](Options& o) { o.riseMs = -1; }},
      {"lead-in negative", [](Options& o) { o.leadInMs = -1; }},
      {"tail infinite", [](Options& o) { o.tailMs = INFINITY; }},
      {"drift too fast", [](Options& o) { o.driftHzPerMinute = 1000; }},
      {"second station below 0 Hz", [](Options& o) { o.qrmOffsetHz = -800; }},
      {"second station too loud", [](Options& o) { o.qrmOffsetHz = 150, o.qrmLevelDb = 30; }},
      {"second station without text", [](Options& o) { o.qrmOffsetHz = 150, o.qrmText = "#"; }},
      {"carrier above Nyquist", [](Options& o) { o.carrierOffsetHz = 24000; }},
      {"carrier level NaN", [](Options& o) { o.carrierOffsetHz = 150, o.carrierLevelDb = NAN; }},
      {"crashes negative", [](Options& o) { o.crashesPerSecond = -1; }},
      {"crash level too high", [](Options& o) { o.crashLevelDb = 100; }},
      {"bug ratio 1", [](Options& o) { o.bugDashRatio = 1; }},
      {"chirp settling 0", [](Options& o) { o.chirpHz = 50, o.chirpSettleMs = 0; }},
      {"spread negative", [](Options& o) { o.channel.spreadHz = -0.1; }},
      {"spread NaN", [](Options& o) { o.channel.spreadHz = NAN; }},
      {"delay too long", [](Options& o) { o.channel.delayMs = 50; }},
      {"cw filter below 0 Hz",
       [](Options& o) { o.receiverFilter = ReceiverFilter::kCw, o.pitchHz = 200; }},
      {"ssb filter above Nyquist",
       [](Options& o) { o.receiverFilter = ReceiverFilter::kSsb, o.sampleRate = 5000; }},
      {"agc decay 0", [](Options& o) { o.agc.on = true, o.agc.decayMs = 0; }},
      {"answer below 0 Hz", [](Options& o) { o.answerText = "K", o.answerOffsetHz = -700; }},
      {"answer too fast", [](Options& o) { o.answerText = "K", o.answerWpm = 300; }},
  };
  // The untouched defaults must pass, or the refusals below would say nothing about the spoiled
  // option.
  EXPECT_EQ(Validate(Options{}), "");
  for (const auto& c : cases) {
    // Fresh options for each case, so that one spoiled value cannot hide behind an earlier one.
    // Validate, Generate and PlanKeying must then agree on the refusal.
    Options options;
    c.spoil(options);
    EXPECT_NE(Validate(options), "") << c.what;
    EXPECT_TRUE(Generate("E", options).empty()) << c.what;
    EXPECT_TRUE(PlanKeying("E", options).events.empty()) << c.what;
  }
}

// A zero is five dashes, four gaps and a letter gap, 15 + 4 + 3 = 22 units of 1.2 s. At 384 kHz
// the 3312 s come to 1271808000 samples, against 2^30 = 1073741824.
TEST(Generate, StopsShortOfAClipTooLongToWrite) {
  Options options;
  options.wpm = 1;
  options.sampleRate = 384000;
  options.leadInMs = 600000;
  options.tailMs = 600000;
  // 2 x 600 s of silence and 80 zeros of 26.4 s each at 1 WPM: 3312 s, over 2^30 samples.
  EXPECT_GT(PlanKeying(std::string(80, '0'), options).lengthMs / 1000 * 384000,
            static_cast<double>(kMaxClipSamples));
  // The plan is still made and has a length; only the clip is refused, and comes back empty.
  EXPECT_TRUE(Generate(std::string(80, '0'), options).empty());
}

// Frequency from the upward zero crossings between two samples, interpolated between samples.
double MeanFrequency(const std::vector<std::int16_t>& x, std::size_t first, std::size_t last,
                     int rate) {
  // Negative means no crossing found yet, since real positions start at 0.
  double firstCrossing = -1, lastCrossing = -1;
  int crossings = 0;
  for (std::size_t n = first + 1; n < last; ++n) {
    if (x[n - 1] < 0 && x[n] >= 0) {
      const double at = static_cast<double>(n - 1) +
                        static_cast<double>(-x[n - 1]) / static_cast<double>(x[n] - x[n - 1]);
      if (firstCrossing < 0) firstCrossing = at;
      lastCrossing = at;
      ++crossings;
    }
  }
  // One period fewer than crossings. The range has to hold at least two of them, or this divides
  // zero by zero.
  return (crossings - 1) * rate / (lastCrossing - firstCrossing);
}

TEST(Generate, DriftsThePitchByTheGivenRate) {
  Options options;
  options.wpm = 5;  // dashes of 720 ms
  options.pitchHz = 600;
  options.driftHzPerMinute = -300;  // -5 Hz a second
  const std::string text = "T T T";
  const KeyingPlan plan = PlanKeying(text, options);
  const auto clip = Generate(text, options);
  for (const KeyEvent& dash : plan.events) {
    // The mean of both ends, turned into seconds by the same division. Under a linear drift the
    // mean frequency of a dash is the one at its middle: the first dash runs from 0.5 s to 1.22 s,
    // so 0.86 s and 600 - 4.3 = 595.7 Hz.
    const double middleS = (dash.startMs + dash.endMs) / 2000;
    const double hz = MeanFrequency(clip, SampleAt(dash.startMs + 10, 48000),
                                    SampleAt(dash.endMs - 10, 48000), 48000);
    EXPECT_NEAR(hz, 600 - 5 * middleS, 0.05) << "dash at " << middleS << " s";
  }
}

// The tone's phase in the middle of each mark, against a clock that started with the clip.
std::vector<double> MarkPhases(const Options& options, const std::string& text) {
  const KeyingPlan plan = PlanKeying(text, options);
  const auto clip = Generate(text, options);
  std::vector<double> phases;
  for (const KeyEvent& mark : plan.events) {
    std::complex<double> sum;
    for (std::size_t n = SampleAt(mark.startMs + 5, 48000); n < SampleAt(mark.endMs - 5, 48000);
         ++n) {
      // Turning each sample back by the pitch leaves the tone's phase as a constant that adds up.
      // As n counts from the start of the clip and not of the mark, an oscillator that runs on
      // through the gaps gives the same phase in every mark.
      sum += static_cast<double>(clip[n]) *
             std::polar(1.0, -2 * std::numbers::pi * options.pitchHz * n / 48000.0);
    }
    phases.push_back(std::arg(sum));
  }
  return phases;
}

TEST(Generate, StartsEachMarkAtARandomPhaseOnlyWithAKeyedOscillator) {
  Options options;
  options.wpm = 10;
  // A dot of 120 ms holds 73.236 periods, not a whole number, so an oscillator restarted with each
  // mark would not pass for a steady one.
  options.pitchHz = 610.3;
  const auto steady = MarkPhases(options, "TEST ME");
  // The remainder folds the difference into -pi to pi. Without it, phases of 3.1 and -3.1 would
  // seem 6.2 apart, though they are 0.08 from each other.
  for (const double phase : steady)
    EXPECT_NEAR(std::remainder(phase - steady[0], 2 * std::numbers::pi), 0, 0.01);
  options.keyedOscillator = true;
  const auto keyed = MarkPhases(options, "TEST ME");
  double widest = 0;
  for (const double phase : keyed) {
    widest = std::max(widest, std::abs(std::remainder(phase - keyed[0], 2 * std::numbers::pi)));
  }
  // The text has nine marks. If the phases are spread evenly, all eight others fall within 1
  // radian of the first with a chance of (1 / pi)^8, about 1 in 9500, and the fixed seed keeps the
  // result the same on each run.
  EXPECT_GT(widest, 1.0);
}

TEST(Generate, AddsASecondStationAtItsOffsetLevelAndSpeed) {
  Options options;
  options.pitchHz = 600;
  options.leadInMs = 3000;  // the second station keys alone from 1 s to 3 s
  options.qrmOffsetHz = 200;
  options.qrmLevelDb = -6;
  options.qrmWpm = 30;
  options.qrmText = "TEST";
  const auto clip = Generate("E", options);
  const auto envelope = ToneEnvelope(clip, 48000, 800);
  // Ends 100 ms before the own E at 3 s, so that only the second station is measured.
  std::vector<double> leadIn(envelope.begin(), envelope.begin() + SampleAt(2900, 48000));
  const auto marks = MeasureMarks(leadIn, 48000);
  ASSERT_GE(marks.size(), 4u);
  // TEST at 30 WPM: a 120 ms dash from a third of the lead-in on, a 40 ms dot after a 120 ms gap.
  EXPECT_NEAR(marks[0].startMs, 1000, 0.5);
  EXPECT_NEAR(marks[0].endMs - marks[0].startMs, 120, 0.5);
  EXPECT_NEAR(marks[1].startMs - marks[0].endMs, 120, 0.5);
  EXPECT_NEAR(marks[1].endMs - marks[1].startMs, 40, 0.5);
  const double peak = *std::max_element(leadIn.begin(), leadIn.end());
  // The level is relative to the own tone at -6 dBFS, so the second station peaks at -12 dBFS,
  // about 8230.
  EXPECT_NEAR(ToDb(peak / (32767 * std::pow(10.0, -6.0 / 20))), -6, 0.1);
  // It keys its text again and again to the end of the clip.
  const auto all = MeasureMarks(envelope, 48000);
  // The last mark at 800 Hz must start within the final second of the clip.
  EXPECT_GT(all.back().startMs, PlanKeying("E", options).lengthMs - 1000);
}

TEST(Generate, AddsASteadyCarrier) {
  Options options;
  options.pitchHz = 600;
  options.carrierOffsetHz = 250;
  options.carrierLevelDb = -10;
  const KeyingPlan plan = PlanKeying("T", options);
  const auto clip = Generate("T", options);
  // The carrier's level counts from the own tone: -6 - 10 = -16 dBFS.
  const double amplitude = 32767 * std::pow(10.0, -6.0 / 20) * std::pow(10.0, -10.0 / 20);
  // The same power at 850 Hz before, during and after the mark, and nothing else there.
  const std::size_t block = 4800;  // 10 Hz bins
  // Both spans keep 10 ms away from the mark, because the own tone inside it would add to the
  // total power compared below.
  for (const auto& [from, to] : {std::pair{0.0, plan.events[0].startMs - 10},
                                 std::pair{plan.events[0].endMs + 10, plan.lengthMs}}) {
    // At 850 Hz a block holds exactly 85 periods, so the carrier falls on one bin and does not
    // leak out of the band.
    const double power =
        test::BandPower(clip, SampleAt(from, 48000), SampleAt(to, 48000), block, 48000, 840, 860);
    EXPECT_NEAR(10 * std::log10(power / (amplitude * amplitude / 2)), 0, 0.1) << from;
    // The power of all frequencies together may exceed that of the band by 1 % at most, which
    // rules out any other sound.
    EXPECT_NEAR(test::MeanSquare(clip, SampleAt(from, 48000), SampleAt(to, 48000)), power,
                0.01 * power);
  }
}

TEST(Generate, AddsShortStaticCrashesAtTheirLevelOverTheNoise) {
  Options options;
  options.levelDbfs = -40;
  options.snrDb = 10;
  options.leadInMs = 10000;
  options.crashesPerSecond = 3;
  options.crashLevelDb = 30;
  const auto withCrashes = Generate("E", options);
  // Turns off the crashes and nothing else, so the same seed gives the same noise in both clips.
  options.crashesPerSecond = 0;
  const auto plain = Generate("E", options);
  // The crashes come on top of the same noise: find each burst in the difference.
  std::vector<std::pair<std::size_t, std::size_t>> bursts;
  double peak = 0;
  // Stops 100 ms before the E, inside the lead-in.
  for (std::size_t n = 0; n < SampleAt(9900, 48000); ++n) {
    const double d = std::abs(withCrashes[n] - plain[n]);
    if (d == 0) continue;
    peak = std::max(peak, d);
    // A new burst begins only after more than 48 equal samples, 1 ms. Shorter stretches occur
    // inside a crash where both clips happen to round to the same value, and must not split it.
    if (bursts.empty() || n > bursts.back().second + 48) bursts.push_back({n, n});
    bursts.back().second = n;
  }
  // About 30 in 10 s; each lasts 1 to 20 ms.
  EXPECT_GT(bursts.size(), 15u);
  // The bounds are wide because the crashes come at random moments and two that overlap are
  // counted as one.
  EXPECT_LT(bursts.size(), 50u);
  for (const auto& [first, last] : bursts) EXPECT_LE(last - first, SampleAt(20, 48000)) << first;
  // Noise of 10 dB SNR in 500 Hz at -40 dBFS has sigma 0.3 x 327 x sqrt(48) = 680 / sqrt(2);
  // crashes 30 dB over it reach several times 15000 at their start and clip at full scale.
  EXPECT_GT(peak, 20000);
}

}  // namespace
}  // namespace cwgen
