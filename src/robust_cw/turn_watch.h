// Watches for a station turn, as in a QSO: the station the decoder listens to falls silent for
// longer than its own pauses between words, and a keyed tone starts at another pitch within the
// searched range. The new pitch is a hypothesis beside the old one, decided by the tone finder's
// evidence at once rather than by waiting for the tuning to drift or for the old tone's keying
// to fade from the finder's memory: the old tone is silent and the new one keys. The text read
// during such a pause is held back until it is clear whose it is, so that the answering
// station's first call, read through the old tuning, never reaches the pane garbled.
// A plain state machine: it takes observations and returns commands; the decoder carries them
// out.
#pragma once

#include <cstdint>

namespace sv::robust {

class TurnWatch {
 public:
  struct Settings {
    double binHz = 1;              // the finder's bin spacing
    int confirmSpectra = 3;        // spectra in a row the new tone must stand out on
    std::int64_t waitFrames = 0;   // how long keying at the old pitch waits for a new tone
    std::int64_t memoryFrames = 0; // how long a neighbour keying beside the station is known
    double nearTurnHz = 6;         // keying heard through the channel this far off is another
  };

  // What the decoder sees at one spectrum.
  struct Observation {
    std::int64_t frame = 0;  // the newest frame read
    // The decoder follows a tone it found itself and knows its speed: a turn can be told.
    bool listening = false;
    bool keyDown = false;            // at the tuned pitch
    std::int64_t silentSince = 0;    // the frame where the present key-up run began
    double pauseFrames = 0;          // a silence this long is a pause between overs
    double tunedHz = 0;
    double tunedScore = 0;  // the finder's keying strength there, which fades as it stays silent
    double awayHz = 0;     // the strongest keyed tone more than two bins from the tuned one
    double awayScore = 0;  // its keying strength (see the tone finder)
    // Keying heard through the channel since the pause, and its offset from the tuning.
    bool nearKeyed = false;
    double nearOffsetHz = 0;
  };

  // Release: the pause is over, or no longer watched. Resume: the tuned pitch keys again after
  // the pause and no new tone showed; the speed may still be new.
  enum class Action { None, Hold, Release, Resume, Turn };
  struct Command {
    Action action = Action::None;
    double hz = 0;               // for Turn: the new tone
    std::int64_t fromFrame = 0;  // for Turn and Resume: where the pause began
    bool operator==(const Command&) const = default;
  };

  explicit TurnWatch(const Settings& settings) : settings_(settings) {}

  Command observe(const Observation& o);
  void reset();

  bool paused() const { return state_ != State::Listening; }
  // While paused: where the pause began, and the frame at which it was told, the stretch
  // between them quiet.
  std::int64_t pauseStart() const { return pauseStart_; }
  std::int64_t pauseTold() const { return pauseTold_; }

 private:
  enum class State { Listening, Paused, Resumed };

  Command listen(const Observation& o);
  Command watchPause(const Observation& o);
  bool isNeighbour(double hz) const;

  Settings settings_;
  State state_ = State::Listening;
  std::int64_t pauseStart_ = 0;
  std::int64_t pauseTold_ = 0;
  std::int64_t resumedAt_ = 0;
  double pendingHz_ = 0;
  int pendingCount_ = 0;
  // The last keyed tone seen beside the station while it keyed: a neighbour, not an answer.
  double neighbourHz_ = 0;
  std::int64_t neighbourFrame_ = 0;
  bool neighbourSeen_ = false;
};

}  // namespace sv::robust
