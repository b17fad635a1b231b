// An in-place radix-2 complex FFT of one size, with its twiddles and bit reversal computed
// once, for the tone search.
#pragma once

#include <complex>
#include <vector>

namespace sv::robust {

class SmallFft {
 public:
  explicit SmallFft(int size);  // a power of two
  int size() const { return size_; }
  void forward(std::vector<std::complex<float>>& data) const;

 private:
  int size_;
  std::vector<std::complex<float>> twiddles_;
  std::vector<int> reversed_;
};

}  // namespace sv::robust
