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

}  // namespace

KeyingPlan PlanKeying(const std::string& text, const Options& options) {
  KeyingPlan plan;
  if (!Validate(options).empty()) return plan;
  const double dotMs = 1200.0 / options.wpm;
  const double spacingMs = SpacingUnitMs(options, dotMs);
  const double halfRiseMs = options.riseMs / 2;
  Jitter jitter(options.jitter, options.seed);

  double t = std::max(options.leadInMs, halfRiseMs);
  const std::vector<KeyedCharacter> characters = SplitIntoCharacters(text);
  for (std::size_t c = 0; c < characters.size(); ++c) {
    if (c > 0) t += jitter.Apply((characters[c].wordGapBefore ? 7 : 3) * spacingMs);
    const std::string& code = characters[c].code;
    for (std::size_t e = 0; e < code.size(); ++e) {
      if (e > 0) t += jitter.Apply(dotMs);
      const double markMs = jitter.Apply(code[e] == '-' ? 3 * dotMs : dotMs);
      plan.events.push_back({t, t + markMs});
      t += markMs;
    }
  }
  plan.lengthMs = t + std::max(options.tailMs, halfRiseMs);
  return plan;
}

}  // namespace cwgen
