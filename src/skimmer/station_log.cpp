/*
 * Turns the skimmer's events into a list with one entry per channel. A found station appends an
 * entry, and later events look it up by channel and update it, doing nothing to the list when it
 * has been trimmed away. Viewers poll takeChanged() to learn when to redraw.
 */
#include "skimmer/station_log.h"

#include <algorithm>

namespace sv::skimmer {

// The pointer is into the vector, so it holds only until an entry is added or erased.
StationEntry* StationLog::entry(int channel) {
  // The newest stations are the busiest: searched from the end.
  for (auto it = stations_.rbegin(); it != stations_.rend(); ++it)
    if (it->channel == channel) return &*it;
  return nullptr;
}

const StationEntry* StationLog::find(int channel) const {
  return const_cast<StationLog*>(this)->entry(channel);
}

void StationLog::trim(std::size_t most) {
  while (stations_.size() > most) {
    // Entries stand in the order found, so this takes the earliest found of those gone; with none
    // gone, the first goes even if still sending.
    auto oldest = std::find_if(stations_.begin(), stations_.end(),
                               [](const StationEntry& e) { return e.gone; });
    if (oldest == stations_.end()) oldest = stations_.begin();
    stations_.erase(oldest);
    changed_ = true;
  }
}

bool StationLog::takeChanged() {
  const bool changed = changed_;
  changed_ = false;
  return changed;
}

std::string StationLog::LastWords(const StationEntry& station, int words) {
  const std::string& t = station.text;
  std::size_t end = t.size();
  while (end > 0 && t[end - 1] == ' ') --end;
  std::size_t start = end;
  // For two words of "CQ DE TEST ", end is 10 and start moves to 6, over the space to 5, then to
  // 3: "DE TEST".
  for (int w = 0; w < words && start > 0; ++w) {
    while (start > 0 && t[start - 1] != ' ') --start;
    if (w + 1 < words)
      while (start > 0 && t[start - 1] == ' ') --start;
  }
  return t.substr(start, end - start);
}

void StationLog::stationFound(int channel, double pitchHz, std::int64_t sample) {
  StationEntry e;
  e.channel = channel;
  e.pitchHz = pitchHz;
  e.firstSample = e.lastSample = sample;
  stations_.push_back(std::move(e));
  changed_ = true;
}

void StationLog::pitch(int channel, double pitchHz) {
  if (StationEntry* e = entry(channel)) e->pitchHz = pitchHz;
  changed_ = true;
}

void StationLog::character(int channel, std::string_view text, std::int64_t,
                           std::int64_t endSample) {
  StationEntry* e = entry(channel);
  if (!e) return;
  e->text += text;
  // Cutting to half leaves room before the next cut: 8001 characters become the newest 4000,
  // perhaps starting inside a word.
  if (e->text.size() > kLongestText) e->text.erase(0, e->text.size() - kLongestText / 2);
  e->lastSample = std::max(e->lastSample, endSample);
  changed_ = true;
}

void StationLog::wordGap(int channel, std::int64_t) {
  StationEntry* e = entry(channel);
  // No space goes at the start or after another, which keeps words one space apart.
  if (e && !e->text.empty() && e->text.back() != ' ') e->text += ' ';
}

void StationLog::speed(int channel, double wpm) {
  if (StationEntry* e = entry(channel)) e->wpm = wpm;
  changed_ = true;
}

void StationLog::snr(int channel, double snrDb) {
  if (StationEntry* e = entry(channel)) {
    e->snrDb = snrDb;
    e->snrKnown = true;
  }
  changed_ = true;
}

void StationLog::callHeard(int channel, std::string_view call, CallContext context,
                           std::int64_t sample) {
  if (StationEntry* e = entry(channel)) {
    e->call = std::string(call);
    e->callContext = context;
    // Called after the entry has its new call; the reference lasts only while the list is not
    // altered.
    if (onCallHeard) onCallHeard(*e, sample);
  }
  changed_ = true;
}

void StationLog::stationGone(int channel, std::int64_t) {
  if (StationEntry* e = entry(channel)) e->gone = true;
  changed_ = true;
}

}  // namespace sv::skimmer
