#include "robust_cw/small_fft.h"

#include <numbers>
#include <utility>

namespace sv::robust {

SmallFft::SmallFft(int size) : size_(size), twiddles_(size / 2), reversed_(size) {
  for (int k = 0; k < size / 2; ++k) {
    const double a = -2 * std::numbers::pi * k / size;
    twiddles_[k] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
  }
  int bits = 0;
  while ((1 << bits) < size) ++bits;
  for (int i = 0; i < size; ++i) {
    int r = 0;
    for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
    reversed_[i] = r;
  }
}

void SmallFft::forward(std::vector<std::complex<float>>& x) const {
  for (int i = 0; i < size_; ++i) {
    if (i < reversed_[i]) std::swap(x[i], x[reversed_[i]]);
  }
  for (int half = 1, stride = size_ / 2; half < size_; half *= 2, stride /= 2) {
    for (int start = 0; start < size_; start += 2 * half) {
      for (int k = 0; k < half; ++k) {
        const std::complex<float> w = twiddles_[k * stride], v = x[start + k + half];
        const std::complex<float> t{w.real() * v.real() - w.imag() * v.imag(),
                                    w.real() * v.imag() + w.imag() * v.real()};
        x[start + k + half] = x[start + k] - t;
        x[start + k] += t;
      }
    }
  }
}

}  // namespace sv::robust
