#include "cwgen/cw_generator.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "cwgen/gaussian_source.h"
#include "cwgen/morse_code.h"

namespace cwgen {
namespace {

// The noise has its own random stream, so switching jitter on does not change the noise.
constexpr std::uint64_t kNoiseStream = 0x6E6F697365ULL;
constexpr std::uint64_t kCrashStream = 0x6372617368ULL;
constexpr std::uint64_t kPhaseStream = 0x7068617365ULL;
constexpr std::uint64_t kChannelStream = 0x70617468ULL;
constexpr std::uint64_t kAnswerStream = 0x616E73776572ULL;

constexpr double kFullScale = 32767;

// Adds one key-down with raised-cosine edges centred on its start and end to the envelope.
// Where the edges of two close marks overlap, the sum stays within 1 as long as both use the
// same rise time; ModulateTone clamps it for the rest.
void AddKeyDown(std::vector<float>& envelope, const KeyEvent& mark, double riseMs,
                double samplesPerMs) {
  const double rampStartMs = mark.startMs - riseMs / 2;
  const double fallStartMs = mark.endMs - riseMs / 2;
  const auto first = static_cast<std::size_t>(std::max(0.0, std::ceil(rampStartMs * samplesPerMs)));
  const auto end = static_cast<std::size_t>(std::min(
      static_cast<double>(envelope.size()), std::ceil((mark.endMs + riseMs / 2) * samplesPerMs)));
  for (std::size_t i = first; i < end; ++i) {
    const double t = static_cast<double>(i) / samplesPerMs;
    double gain = 1;
    if (riseMs > 0 && t < mark.startMs + riseMs / 2) {
      gain = 0.5 * (1 - std::cos(std::numbers::pi * (t - rampStartMs) / riseMs));
    } else if (riseMs > 0 && t > fallStartMs) {
      gain = 0.5 * (1 + std::cos(std::numbers::pi * (t - fallStartMs) / riseMs));
    }
    envelope[i] += static_cast<float>(gain);
  }
}

// The chirp's phase, in radians, t seconds into a mark: the frequency offset decays as
// exp(-t / tau), tau a third of the settling time, so its integral is offset tau (1 - exp).
// After eight time constants it is taken as settled.
class Chirp {
 public:
  Chirp(const Options& options)
      : tau_(options.chirpSettleMs / 3000),
        rate_(options.sampleRate),
        span_(options.chirpHz == 0 ? 0 : static_cast<std::size_t>(8 * tau_ * rate_)),
        settled_(2 * std::numbers::pi * options.chirpHz * tau_) {}

  bool On() const { return span_ > 0; }

  double PhaseAt(std::size_t samplesIntoMark) const {
    if (samplesIntoMark >= span_) return settled_;
    return settled_ * -std::expm1(-static_cast<double>(samplesIntoMark) / rate_ / tau_);
  }

 private:
  double tau_, rate_;
  std::size_t span_;
  double settled_;
};

// Turns the key envelope into the keyed tone (full level = 1), fading and chirp included.
// The oscillator runs on through the key-up gaps, like a transmitter's carrier, so every mark
// starts at the phase it would have had; a keyed oscillator starts each at a random one.
// A rotating phasor replaces a sine call per sample; it is set exactly at the start of each
// mark and every 1024 samples, so rounding errors cannot build up. With `quadrature` the
// cosine part of the tone goes there too, for the channel to delay and fade.
void ModulateTone(std::vector<float>& envelopeToTone, const Options& options,
                  std::vector<float>* quadrature = nullptr) {
  // With drift the phase is f0 t + k t^2 / 2 cycles (k in Hz per second); the step is set
  // afresh at every exact phase, so within 1024 samples the frequency is taken as constant.
  const double rate = options.sampleRate;
  const double hzPerSecond = options.driftHzPerMinute / 60;
  auto cyclesAt = [&](double n) {
    const double t = n / rate;
    return options.pitchHz * t + hzPerSecond * t * t / 2;
  };
  double stepCos = 1, stepSin = 0;
  const double fadeRadPerSample = 2 * std::numbers::pi * options.fadeRateHz / options.sampleRate;
  const double fadeNepers = -options.fadeDepthDb / 2 * std::log(10.0) / 20;
  const Chirp chirp(options);
  double re = 1, im = 0;
  bool inMark = false;
  std::size_t markStart = 0;
  GaussianSource jumps(options.seed ^ kPhaseStream);
  double markCycles = 0;  // how far a keyed oscillator's mark is off the running phase
  if (quadrature != nullptr) quadrature->assign(envelopeToTone.size(), 0.0f);
  for (std::size_t i = 0; i < envelopeToTone.size(); ++i) {
    const double gain = std::min(envelopeToTone[i], 1.0f);
    if (gain <= 0) {
      inMark = false;
      continue;
    }
    if (!inMark) markStart = i;
    if (!inMark && options.keyedOscillator) markCycles = jumps.Next();
    if (!inMark || i % 1024 == 0) {
      double cycles = cyclesAt(static_cast<double>(i)) + markCycles;
      cycles -= std::floor(cycles);
      re = std::cos(2 * std::numbers::pi * cycles);
      im = std::sin(2 * std::numbers::pi * cycles);
      const double hz = options.pitchHz + hzPerSecond * static_cast<double>(i) / rate;
      stepCos = std::cos(2 * std::numbers::pi * hz / rate);
      stepSin = std::sin(2 * std::numbers::pi * hz / rate);
      inMark = true;
    } else {
      const double nextRe = re * stepCos - im * stepSin;
      im = re * stepSin + im * stepCos;
      re = nextRe;
    }
    double outRe = re, outIm = im;
    if (chirp.On()) {
      const double phase = chirp.PhaseAt(i - markStart);
      outRe = re * std::cos(phase) - im * std::sin(phase);
      outIm = im * std::cos(phase) + re * std::sin(phase);
    }
    double sample = gain * outIm, cosine = gain * outRe;
    if (options.fadeDepthDb > 0) {
      // Level in dB follows (1 - cos) / 2: full level at the start, -depth at the trough.
      const double fade =
          std::exp(fadeNepers * (1 - std::cos(fadeRadPerSample * static_cast<double>(i))));
      sample *= fade;
      cosine *= fade;
    }
    envelopeToTone[i] = static_cast<float>(sample);
    if (quadrature != nullptr) (*quadrature)[i] = static_cast<float>(cosine);
  }
}

// One station's keyed tone (full level = 1) over the clip: its key-downs, its oscillator and
// its own realisation of the channel.
std::vector<float> StationTone(const std::vector<KeyEvent>& events, const Options& options,
                               std::size_t samples, std::uint64_t channelSeed) {
  std::vector<float> tone(samples, 0.0f);
  const double samplesPerMs = options.sampleRate / 1000.0;
  for (const KeyEvent& mark : events) {
    const double riseMs = std::min(options.riseMs, mark.endMs - mark.startMs);
    AddKeyDown(tone, mark, riseMs, samplesPerMs);
  }
  if (options.channel.spreadHz <= 0) {
    ModulateTone(tone, options);
    return tone;
  }
  std::vector<float> quadrature;
  ModulateTone(tone, options, &quadrature);
  std::vector<std::complex<float>> analytic(samples);
  for (std::size_t i = 0; i < samples; ++i) analytic[i] = {quadrature[i], tone[i]};
  ApplyWatterson(analytic, options.sampleRate, options.channel, channelSeed);
  for (std::size_t i = 0; i < samples; ++i) tone[i] = analytic[i].imag();
  return tone;
}

// The second station: its text keyed over and over from a third of the lead-in on, at its own
// speed and pitch, added to the tone (full level = 1) at its relative level.
void AddSecondStation(std::vector<float>& tone, const Options& options, double lengthMs) {
  if (options.qrmOffsetHz == 0) return;
  Options q = options;
  q.pitchHz = options.pitchHz + options.qrmOffsetHz;
  q.wpm = options.qrmWpm > 0 ? options.qrmWpm : options.wpm;
  q.farnsworthWpm = 0;
  q.jitter = 0;
  q.fadeDepthDb = 0;
  q.driftHzPerMinute = 0;
  q.bugDashRatio = 0;
  q.chirpHz = 0;
  q.answerText.clear();
  // It has no second station, carrier or receiver of its own: those would be checked
  // against its pitch and could refuse to key it.
  q.qrmOffsetHz = 0;
  q.carrierOffsetHz = 0;
  q.receiverFilter = ReceiverFilter::kNone;
  q.leadInMs = options.leadInMs / 3;
  const double wordMs = 60000.0 / q.wpm;  // PARIS with its word gap
  const auto words = static_cast<std::size_t>(SplitIntoCharacters(q.qrmText).size() / 4 + 1);
  std::string text;
  for (double ms = q.leadInMs; ms < lengthMs; ms += static_cast<double>(words) * wordMs) {
    text += q.qrmText + " ";
  }
  std::vector<float> other(tone.size(), 0.0f);
  const double samplesPerMs = options.sampleRate / 1000.0;
  for (const KeyEvent& mark : PlanKeying(text, q).events) {
    if (mark.startMs >= lengthMs) break;
    AddKeyDown(other, mark, std::min(q.riseMs, mark.endMs - mark.startMs), samplesPerMs);
  }
  ModulateTone(other, q);
  const auto gain = static_cast<float>(std::pow(10.0, options.qrmLevelDb / 20));
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] += gain * other[i];
}

// A carrier that never keys, through the whole clip.
void AddCarrier(std::vector<float>& tone, const Options& options) {
  if (options.carrierOffsetHz == 0) return;
  const double gain = std::pow(10.0, options.carrierLevelDb / 20);
  const double cyclesPerSample = (options.pitchHz + options.carrierOffsetHz) / options.sampleRate;
  for (std::size_t i = 0; i < tone.size(); ++i) {
    double cycles = cyclesPerSample * static_cast<double>(i);
    cycles -= std::floor(cycles);
    tone[i] += static_cast<float>(gain * std::sin(2 * std::numbers::pi * cycles));
  }
}

// Static crashes: Poisson-timed bursts of white noise with an exponential decay over their
// length, from a random stream of their own.
class Crashes {
 public:
  Crashes(const Options& options, double noiseSigma)
      : rate_(options.sampleRate),
        perSample_(options.crashesPerSecond / options.sampleRate),
        sigma_(noiseSigma * std::pow(10.0, options.crashLevelDb / 20)),
        random_(options.seed ^ kCrashStream) {}

  double Next() {
    if (perSample_ <= 0) return 0;
    if (left_ == 0) {
      // Uniform in (0, 1] from the normal stream's uniform source: |g| tail is not needed,
      // a coin with the right odds is.
      if (Uniform() < perSample_) {
        length_ = left_ = static_cast<int>((1 + 19 * Uniform()) * rate_ / 1000);
      }
      if (left_ == 0) return 0;
    }
    const double decay = std::exp(-3.0 * (length_ - left_) / length_);
    --left_;
    return sigma_ * decay * random_.Next();
  }

 private:
  double Uniform() {
    // The standard normal's cumulative distribution turns a normal number into a uniform one.
    return 0.5 * std::erfc(-random_.Next() / std::sqrt(2.0));
  }

  double rate_;
  double perSample_;
  double sigma_;
  GaussianSource random_;
  int length_ = 0;
  int left_ = 0;
};

}  // namespace

std::vector<std::int16_t> Generate(const std::string& text, const Options& options,
                                   std::size_t* clippedSamples) {
  if (!Validate(options).empty()) return {};
  const KeyingPlan plan = PlanKeying(text, options);
  const double samplesPerMs = options.sampleRate / 1000.0;
  const double sampleCount = std::round(plan.lengthMs * samplesPerMs);
  if (!(sampleCount <= static_cast<double>(kMaxClipSamples))) return {};

  const auto samples = static_cast<std::size_t>(sampleCount);
  std::vector<float> tone =
      StationTone(plan.events, options, samples, options.seed ^ kChannelStream);
  if (!plan.answer.empty()) {
    const Options answer = AnsweringStation(options, plan.answer.front().startMs);
    const std::vector<float> other =
        StationTone(plan.answer, answer, samples, options.seed ^ kAnswerStream);
    const auto gain = static_cast<float>(std::pow(10.0, options.answerLevelDb / 20));
    for (std::size_t i = 0; i < samples; ++i) tone[i] += gain * other[i];
  }
  AddSecondStation(tone, options, plan.lengthMs);
  AddCarrier(tone, options);

  const double amplitude = kFullScale * std::pow(10.0, options.levelDbfs / 20);
  const double noiseSigma = std::isinf(options.snrDb)
                                ? 0
                                : amplitude / std::sqrt(2.0) * std::sqrt(samplesPerMs) *
                                      std::pow(10.0, -options.snrDb / 20);
  GaussianSource noise(options.seed ^ kNoiseStream);

  Crashes crashes(options, noiseSigma > 0 ? noiseSigma : amplitude / std::sqrt(2.0));

  IfFilter receiver(options.receiverFilter, options.pitchHz, options.sampleRate);
  Agc agc(options.agc, options.sampleRate, amplitude);

  std::size_t clipped = 0;
  std::vector<std::int16_t> out(samples);
  for (std::size_t i = 0; i < samples; ++i) {
    double x = amplitude * tone[i];
    if (noiseSigma > 0) x += noiseSigma * noise.Next();
    x += crashes.Next();
    x = agc.Process(receiver.Process(x));
    if (x <= -32768.5 || x >= 32767.5) {  // would round outside the int16 range
      ++clipped;
      x = std::clamp(x, -32768.0, 32767.0);
    }
    // Round half away from zero; a plain cast is much faster than std::round.
    out[i] = static_cast<std::int16_t>(x + (x < 0 ? -0.5 : 0.5));
  }
  if (clippedSamples != nullptr) *clippedSamples = clipped;
  return out;
}

}  // namespace cwgen
