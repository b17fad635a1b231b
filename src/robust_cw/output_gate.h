// Holds the decoded symbols back while a reason holds, and lets them out in order once none
// does: the first text of a tone on probation (a stronger one may yet take over and the
// neighbour's text must never reach the pane), and the first text of a weak signal waiting to
// be read again once the carrier's phase holds; and the text read in a pause between overs,
// until it is clear which station keys after it. It knows neither the listener nor the decoder:
// every call returns the symbols to write now, oldest first, valid until the next call.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "robust_cw/sequence_decoder.h"

namespace sv::robust {

class OutputGate {
 public:
  enum class Reason { Probation, Reread, Turn };

  // Holds at most `capacity` symbols: one more stops every reason and lets them all out.
  explicit OutputGate(std::size_t capacity);

  std::span<const DecodedSymbol> push(const DecodedSymbol& symbol);
  void hold(Reason reason);
  // The reason ends; the held symbols go out unless another reason still holds them.
  std::span<const DecodedSymbol> release(Reason reason);
  // Every reason ends and the held symbols go out.
  std::span<const DecodedSymbol> releaseAll();
  // The reason ends and nothing goes out (the held symbols stay held or are dropped apart).
  void cancel(Reason reason) { bits_ &= ~bit(reason); }
  // Forgets the held symbols: they are to be read again.
  void dropHeld() { held_.clear(); }
  void reset();

  bool holding() const { return bits_ != 0; }
  bool holding(Reason reason) const { return (bits_ & bit(reason)) != 0; }
  std::size_t held() const { return held_.size(); }

 private:
  static unsigned bit(Reason reason) { return 1u << static_cast<unsigned>(reason); }
  std::span<const DecodedSymbol> letOut();

  std::size_t capacity_;
  unsigned bits_ = 0;
  std::vector<DecodedSymbol> held_;
  std::vector<DecodedSymbol> out_;
};

}  // namespace sv::robust
