/*
 * Queues symbols while a reason bit is set and hands them on in arrival order as a view of out_,
 * which the next push or release overwrites.
 */
#include "robust_cw/output_gate.h"

namespace sv::robust {

OutputGate::OutputGate(std::size_t capacity) : capacity_(capacity) {
  held_.reserve(capacity_);
  out_.reserve(capacity_ + 1);
}

void OutputGate::reset() {
  bits_ = 0;
  held_.clear();
  out_.clear();
}

std::span<const DecodedSymbol> OutputGate::push(const DecodedSymbol& symbol) {
  out_.clear();
  // With a capacity of 3, the fourth symbol clears every reason and goes out behind the three
  // held, hence the extra place reserved in out_.
  if (holding() && held_.size() >= capacity_) {
    bits_ = 0;
    out_.assign(held_.begin(), held_.end());
    held_.clear();
  }
  if (holding()) {
    held_.push_back(symbol);
  } else {
    out_.push_back(symbol);
  }
  return out_;
}

void OutputGate::hold(Reason reason) {
  bits_ |= bit(reason);
}

std::span<const DecodedSymbol> OutputGate::release(Reason reason) {
  bits_ &= ~bit(reason);
  return letOut();
}

std::span<const DecodedSymbol> OutputGate::releaseAll() {
  bits_ = 0;
  return letOut();
}

std::span<const DecodedSymbol> OutputGate::letOut() {
  out_.clear();
  if (holding()) return {};
  out_.assign(held_.begin(), held_.end());
  held_.clear();
  return out_;
}

}  // namespace sv::robust
