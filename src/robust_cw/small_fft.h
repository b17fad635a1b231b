// An in-place radix-2 complex FFT of one size, with its twiddles and bit reversal computed
// once, for the tone search. Real and imaginary parts sit in separate arrays, which the
// compiler turns into vector code.
#pragma once

#include <vector>

namespace sv::robust {

class SmallFft {
 public:
  explicit SmallFft(int size);  // a power of two, at least 4
  int size() const { return size_; }
  void forward(std::vector<float>& re, std::vector<float>& im) const;

 private:
  int size_;
  std::vector<float> cos_, sin_;  // per stage, the twiddles in butterfly order
  std::vector<int> reversed_;
};

}  // namespace sv::robust
