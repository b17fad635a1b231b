#include <algorithm>

#include "cwgen/cw_generator.h"
#include "cwgen/gaussian_source.h"
#include "cwgen/morse_code.h"

namespace cwgen {
namespace {

// PARIS has 31 units of marks and gaps inside its characters and 19 units of gaps between
// characters and after the word: 50 units per word.
constexpr double kUnitsInsideParis = 31;
constexpr double kUnitsBetweenParis = 19;

// Length of the unit that spaces characters and words. With Farnsworth timing the characters
// keep their own speed and only these gaps stretch, so that PARIS plus its word gap takes
// one minute / overall speed.
double SpacingUnitMs(const Options& options, double dotMs) {
  if (options.farnsworthWpm <= 0 || options.farnsworthWpm >= options.wpm) return dotMs;
  const double wordMs = 60000.0 / options.farnsworthWpm;
  return (wordMs - kUnitsInsideParis * dotMs) / kUnitsBetweenParis;
}

class Jitter {
 public:
  Jitter(double fraction, std::uint32_t seed) : fraction_(fraction), normal_(seed) {}

  double Apply(double nominalMs) {
    if (fraction_ <= 0) return nominalMs;
    return nominalMs * std::max(0.1, 1.0 + fraction_ * normal_.Next());
  }

 private:
  double fraction_;
  GaussianSource normal_;
};

// Keys the text from the lead-in on into events; returns the end of its last mark (the start
// of the keying when there is none).
double KeyText(const std::string& text, const Options& options, std::vector<KeyEvent>& events) {
  const double dotMs = 1200.0 / options.wpm;
  const double spacingMs = SpacingUnitMs(options, dotMs);
  const bool bug = options.bugDashRatio > 0;
  const double dashMs = bug ? options.bugDashRatio * dotMs : 3 * dotMs;
  Jitter jitter(options.jitter, options.seed);

  double t = std::max(options.leadInMs, options.riseMs / 2);
  const std::vector<KeyedCharacter> characters = SplitIntoCharacters(text);
  for (std::size_t c = 0; c < characters.size(); ++c) {
    if (c > 0) t += jitter.Apply((characters[c].wordGapBefore ? 7 : 3) * spacingMs);
    const std::string& code = characters[c].code;
    for (std::size_t e = 0; e < code.size(); ++e) {
      // A bug's machine makes the dots and the gaps after them; the hand does the rest.
      if (e > 0) t += bug && code[e - 1] == '.' ? dotMs : jitter.Apply(dotMs);
      const bool dash = code[e] == '-';
      const double markMs = bug && !dash ? dotMs : jitter.Apply(dash ? dashMs : dotMs);
      events.push_back({t, t + markMs});
      t += markMs;
    }
  }
  return t;
}

}  // namespace

Options AnsweringStation(const Options& options, double startMs) {
  Options a = options;
  a.pitchHz = options.pitchHz + options.answerOffsetHz;
  a.wpm = options.answerWpm > 0 ? options.answerWpm : options.wpm;
  a.farnsworthWpm = 0;
  a.jitter = 0;
  a.bugDashRatio = 0;
  a.chirpHz = 0;
  a.driftHzPerMinute = 0;
  a.keyedOscillator = false;
  a.answerText.clear();
  a.leadInMs = startMs;
  return a;
}

KeyingPlan PlanKeying(const std::string& text, const Options& options) {
  KeyingPlan plan;
  if (!Validate(options).empty()) return plan;
  double t = KeyText(text, options, plan.events);
  if (!options.answerText.empty()) {
    const Options answer = AnsweringStation(options, t + options.answerPauseMs);
    t = KeyText(options.answerText, answer, plan.answer);
  }
  plan.lengthMs = t + std::max(options.tailMs, options.riseMs / 2);
  return plan;
}

}  // namespace cwgen
