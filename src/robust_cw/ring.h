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
      : values_(std::max<std::size_t>(1, capacity), value) {}

  std::size_t capacity() const { return values_.size(); }
  // The value at a position; it holds what was stored at the last position with the same
  // remainder (negative positions included), or the fill value.
  T& at(std::int64_t position) { return values_[index(position)]; }
  const T& at(std::int64_t position) const { return values_[index(position)]; }
  void fill(const T& value) { std::fill(values_.begin(), values_.end(), value); }

 private:
  std::size_t index(std::int64_t position) const {
    const auto n = static_cast<std::int64_t>(values_.size());
    const std::int64_t r = position % n;
    return static_cast<std::size_t>(r < 0 ? r + n : r);
  }

  std::vector<T> values_;
};

}  // namespace sv::robust
