// Which keyed tone the decoder listens to, as a plain state machine over the tone finder's
// answers: searching until one tone stands out on a few spectra in a row; then on probation,
// when a stronger tone that starts keying takes over at once; then locked, when only a much
// stronger tone keying for a while (or the tone leaving the searched range) takes over; or
// tuned by the user, when it stays. It takes observations and returns commands; the decoder
// carries them out.
#pragma once

#include <cstdint>

namespace sv::robust {

class Acquisition {
 public:
  enum class State { Searching, OnProbation, Locked, UserTuned };

  struct Settings {
    double binHz = 1;                   // the finder's bin spacing
    std::int64_t probationSamples = 0;  // working samples
    int takeOverSpectra = 1;            // spectra a stronger tone needs once locked
  };

  // One spectrum's worth of what the finder says, at working sample `now`.
  struct Observation {
    std::int64_t now = 0;
    int spectra = 0;    // spectra taken in since the finder's reset
    double bestHz = 0;  // the strongest keyed tone in the searched range
    double bestScore = 0;
    double tunedHz = 0;     // where the channel listens
    double tunedScore = 0;  // the keying strength there
    bool outside = false;   // the tuned tone has left the searched range
  };

  enum class Action { None, Lock, EndProbation, TakeOver };
  struct Command {
    Action action = Action::None;
    double hz = 0;  // for Lock and TakeOver
    bool operator==(const Command&) const = default;
  };

  explicit Acquisition(const Settings& settings) : settings_(settings) {}

  Command observe(const Observation& o);
  // The user tuned to a tone: it stays, and any probation is over.
  void tune() { state_ = State::UserTuned; }
  // The user's tuning no longer holds (the search range changed).
  void release();
  // The probation ends early (the text held back filled up, or the input ended).
  void endProbation();
  void reset();

  State state() const { return state_; }
  bool onProbation() const { return state_ == State::OnProbation; }

 private:
  Command search(const Observation& o);
  Command watch(const Observation& o);

  Settings settings_;
  State state_ = State::Searching;
  double pendingHz_ = 0;
  int pendingCount_ = 0;
  int strongerCount_ = 0;
  std::int64_t probationEnd_ = 0;
};

}  // namespace sv::robust
