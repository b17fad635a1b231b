// What the skimmer has heard, station by station: the listener that the headless command and
// the Skimmer window keep their station list in. Unlike the engine it allocates: a station's
// text grows as it is read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "skimmer/skimmer_listener.h"

namespace sv::skimmer {

struct StationEntry {
  int channel = 0;
  double pitchHz = 0;
  std::string call;  // the last call heard on the channel, empty until one is
  CallContext callContext = CallContext::AfterDe;
  double wpm = 0;
  double snrDb = 0;
  bool snrKnown = false;
  std::int64_t firstSample = 0;
  std::int64_t lastSample = 0;  // the end of its last character
  std::string text;             // words separated by single spaces, the oldest cut off
  bool gone = false;
};

class StationLog : public SkimmerListener {
 public:
  // A station's text keeps at most this many characters, the newest.
  static constexpr std::size_t kLongestText = 8000;

  // In the order found.
  const std::vector<StationEntry>& stations() const { return stations_; }
  const StationEntry* find(int channel) const;
  // The last `words` words of a station's text.
  static std::string LastWords(const StationEntry& station, int words);
  void clear() { stations_.clear(); }
  // Keeps at most `most` stations, forgetting the ones gone longest first: an hour on a busy
  // band must not fill the memory.
  void trim(std::size_t most);
  // Stations told or changed since the last call: the list shown needs redrawing.
  bool takeChanged();
  // Told each call heard, with its station as the log now holds it and the call's sample: the
  // spot service's input.
  std::function<void(const StationEntry& station, std::int64_t sample)> onCallHeard;

  void stationFound(int channel, double pitchHz, std::int64_t sample) override;
  void pitch(int channel, double pitchHz) override;
  void character(int channel, std::string_view text, std::int64_t startSample,
                 std::int64_t endSample) override;
  void wordGap(int channel, std::int64_t sample) override;
  void speed(int channel, double wpm) override;
  void snr(int channel, double snrDb) override;
  void callHeard(int channel, std::string_view call, CallContext context,
                 std::int64_t sample) override;
  void stationGone(int channel, std::int64_t sample) override;

 private:
  StationEntry* entry(int channel);

  std::vector<StationEntry> stations_;
  bool changed_ = false;
};

}  // namespace sv::skimmer
