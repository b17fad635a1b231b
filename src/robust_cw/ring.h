// The latest values of a stream, a fixed number of them, each addressed by its position in the
// stream (a sample or frame count): the one ring every piece keeps its recent past in.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sv::robust {

template <class T>
class Ring {
 public:
  explicit Ring(std::size_t capacity, T value = T{})
      : values_(std::max<std::size_t>(1, capacity), value),
        reciprocal_(~std::uint64_t{0} / values_.size() + 1) {}

  std::size_t capacity() const { return values_.size(); }
  // The value at a position; it holds what was stored at the last position with the same
  // remainder (negative positions included), or the fill value.
  T& at(std::int64_t position) { return values_[index(position)]; }
  const T& at(std::int64_t position) const { return values_[index(position)]; }
  void fill(const T& value) { std::fill(values_.begin(), values_.end(), value); }

 private:
  // Every value read or written goes through here. A position within 32 bits (a sample count
  // of days) takes its remainder by two multiplications with the capacity's reciprocal, exact
  // for such a numerator and a divisor below 2^32 (Lemire's), in a fraction of a division's time.
  std::size_t index(std::int64_t position) const {
    if (static_cast<std::uint64_t>(position) <= 0xffffffffu && values_.size() <= 0xffffffffu) {
      __extension__ typedef unsigned __int128 Wide;
      const std::uint64_t fraction = reciprocal_ * static_cast<std::uint64_t>(position);
      return static_cast<std::size_t>((static_cast<Wide>(fraction) * values_.size()) >> 64);
    }
    const auto n = static_cast<std::int64_t>(values_.size());
    const std::int64_t r = position % n;
    return static_cast<std::size_t>(r < 0 ? r + n : r);
  }

  std::vector<T> values_;
  std::uint64_t reciprocal_;  // 2^64 / capacity, rounded up
};

}  // namespace sv::robust
