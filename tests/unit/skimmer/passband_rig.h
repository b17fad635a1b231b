// Passbands rendered from scene text, skimmed whole, and the stations the skimmer listed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cwscene/scene_render.h"
#include "skimmer/skimmer.h"
#include "skimmer/station_log.h"

namespace sv::skimmer {

inline cwscene::Rendering Render(const std::string& sceneText) {
  const cwscene::ParsedScene parsed = cwscene::ParseScene(sceneText);
  EXPECT_EQ(parsed.error, "");
  cwscene::Rendering r = cwscene::RenderScene(parsed.scene);
  EXPECT_EQ(r.error, "");
  return r;
}

// Skims the samples in blocks, two seconds of silence after them, and finishes.
inline void Skim(Skimmer& skimmer, std::vector<float> samples) {
  samples.resize(samples.size() + 2 * static_cast<std::size_t>(skimmer.sampleRate()), 0.0f);
  for (std::size_t at = 0; at < samples.size(); at += 1000)
    skimmer.process({samples.data() + at, std::min<std::size_t>(1000, samples.size() - at)});
  skimmer.finish();
}

inline std::vector<StationEntry> SkimScene(const std::string& sceneText, int rate,
                                           SkimmerOptions options = {}) {
  StationLog log;
  auto made = Skimmer::Create(rate, log, options);
  EXPECT_TRUE(made.skimmer) << made.error;
  if (!made.skimmer) return {};
  Skim(*made.skimmer, Render(sceneText).samples);
  return log.stations();
}

// The stations as a report would list them, for a failing test's message.
inline std::string Listing(const std::vector<StationEntry>& stations) {
  std::string out;
  for (const StationEntry& s : stations)
    out += "\n  " + std::to_string(s.pitchHz) + " Hz " + s.call + (s.gone ? " (gone): " : ": ") +
           s.text;
  return out;
}

// The station listed nearest a pitch, within 20 Hz; null when none is.
inline const StationEntry* Near(const std::vector<StationEntry>& stations, double hz) {
  const StationEntry* best = nullptr;
  for (const StationEntry& s : stations)
    if (std::abs(s.pitchHz - hz) < 20 &&
        (!best || std::abs(s.pitchHz - hz) < std::abs(best->pitchHz - hz)))
      best = &s;
  return best;
}

// Edit distance of two texts without their spaces, over the reference's length.
inline double ErrorRate(const std::string& ref, const std::string& hyp) {
  std::string a, b;
  std::copy_if(ref.begin(), ref.end(), std::back_inserter(a), [](char c) { return c != ' '; });
  std::copy_if(hyp.begin(), hyp.end(), std::back_inserter(b), [](char c) { return c != ' '; });
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({up + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = up;
    }
  }
  return a.empty() ? 0.0 : static_cast<double>(row[b.size()]) / static_cast<double>(a.size());
}

}  // namespace sv::skimmer
