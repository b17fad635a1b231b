#include "cw/decoder.h"

#include <optional>
#include <string>

#include "core/numbers.h"
#include "cw/pane_writer.h"

namespace sv {

namespace {

constexpr Color kBlack = 0;
// Entries searched; entry 59 is empty and never matches.
constexpr int kLastSearched = 59;
constexpr int kMaxPasses = 20;
// The first whole character after start-up comes from a keyer the decoder has not timed yet.
constexpr int kWarmupLimit = 6;
constexpr int16_t kWarmedUp = 256;

}  // namespace

Decoder::Decoder(Clock& clock, TextPane& pane, MainForm& form, const MorseTable& table,
                 KeyState& key, SpeedState& speed, WordState& words)
    : clock_(clock),
      pane_(pane),
      form_(form),
      table_(table),
      key_(key),
      speed_(speed),
      words_(words) {}

void Decoder::DECode(int /*ignored*/) {
  speed_.LastIntervalMs = Now() - key_.EdgeTime;

  const bool speedLocked = form_.Shape1.visible();
  if (!speedLocked && !key_.CharEnd) {
    if (!TrackSpeed()) return;
  }

  if (key_.CharEnd) {
    if (!speed_.ElementBuf.empty()) DecodeCharacter();
    return;
  }
  speed_.ElementBuf += 0.7 * speed_.DashMs > speed_.LastIntervalMs ? '.' : '-';
}

bool Decoder::TrackSpeed() {
  SpeedState& s = speed_;
  s.MarkLengthMs = Now() - key_.KeyDownTime;
  if (s.DashMs <= 0 || s.DashMs > 1000000) s.DashMs = s.LastIntervalMs;
  if (s.RefDashMs == 0) s.RefDashMs = s.LastIntervalMs;

  const bool outlier = 0.8 * s.RefDotMs > s.LastIntervalMs ||
                       1.2 * s.RefDashMs < s.LastIntervalMs ||
                       LeadingNumber(form_.CWSp.caption()) == 0 || s.SyncRequest;
  if (!outlier) {
    s.OutlierCount = 0;
    return true;
  }
  ++s.OutlierCount;
  if (s.OutlierCount < 2 && !s.SyncRequest) return true;

  // Re-seed: the estimate moves a third of the way towards the mark, while the figure shows
  // the speed of that one mark (3800 / ms).
  s.OutlierCount = 0;
  s.SyncRequest = false;
  s.DashMs = (2 * s.RefDashMs + s.LastIntervalMs) / 3;
  s.DotMs = s.DashMs / 3;

  // A zero mark length divides by zero: the call ends here, the mark stays unclassified.
  const std::optional<int16_t> rounded = RoundToInt16(50 / (s.MarkLengthMs / 76));
  if (!rounded) return false;
  int16_t figure = *rounded;
  if (figure > 50) figure = 50;

  if (figure < 0) {
    // A negative mark length: the tick counter changed sign or KeyDownTime was zeroed.
    s.DashMs = 0;
    form_.CWSp.setCaption("0");
  } else {
    form_.CWSp.setCaption(std::to_string(figure));
    s.RefDashMs = s.DashMs;
    s.RefDotMs = s.DotMs;
  }
  return true;
}

void Decoder::DecodeCharacter() {
  key_.CharEnd = false;
  const std::string& buf = speed_.ElementBuf;
  // The first pass looks up the whole buffer; later passes split it into A | B, shortest A
  // first, for two characters sent without a character gap between them.
  std::string a, b;
  for (int pass = 1; pass <= kMaxPasses; ++pass) {
    std::string x, y;
    bool matchA = false, matchB = false;
    int whole = -1;
    for (int i = 0; i <= kLastSearched && whole < 0; ++i) {
      const std::string& code = table_.MorseCode[i];
      // A and B keep the last match, so "-.--." as a half is "(" rather than "<KN>"; the whole
      // buffer takes the first.
      if (!a.empty() && code == a) {
        x = table_.WrittenText(i);
        matchA = true;
      }
      if (!b.empty() && code == b) {
        y = table_.WrittenText(i);
        matchB = true;
      }
      if (code == buf) whole = i;
    }
    if (whole >= 0) {
      WriteWholeCharacter(whole);
      break;
    }
    if (matchA && matchB) {
      WritePair(x, y);
      break;
    }
    if (a.size() >= buf.size()) break;
    a = buf.substr(0, a.size() + 1);
    b = buf.substr(a.size());
  }
  speed_.WarmupMark = kWarmedUp;
  speed_.ElementBuf.clear();
}

void Decoder::WriteWholeCharacter(int i) {
  TrimPane(pane_);
  const std::string z = table_.WrittenText(i);
  if (speed_.WarmupMark < kWarmupLimit) {
    AppendToPane(pane_, z, kPaneGrey);
  } else {
    AppendToPane(pane_, z, kBlack);
    words_.CurrentWord += z;
  }
}

void Decoder::WritePair(const std::string& x, const std::string& y) {
  AppendToPane(pane_, x + y, kPaneGrey);
  words_.CurrentWord += x + y;
}

}  // namespace sv
