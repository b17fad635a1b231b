#include "robust_cw/small_fft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace sv::robust {

SmallFft::SmallFft(int size) : size_(size), reversed_(size) {
  // Stage by stage the twiddles of its butterflies in order, so the inner loop reads them
  // contiguously: stage with half-length h uses exp(-i pi k / h) for k < h.
  for (int half = 1; half < size; half *= 2) {
    for (int k = 0; k < half; ++k) {
      const double a = -std::numbers::pi * k / half;
      cos_.push_back(static_cast<float>(std::cos(a)));
      sin_.push_back(static_cast<float>(std::sin(a)));
    }
  }
  int bits = 0;
  while ((1 << bits) < size) ++bits;
  for (int i = 0; i < size; ++i) {
    int r = 0;
    for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
    reversed_[i] = r;
  }
}

void SmallFft::forward(std::vector<float>& re, std::vector<float>& im) const {
  for (int i = 0; i < size_; ++i) {
    if (i < reversed_[i]) {
      std::swap(re[i], re[reversed_[i]]);
      std::swap(im[i], im[reversed_[i]]);
    }
  }
  float* xr = re.data();
  float* xi = im.data();
  const float* wr = cos_.data();
  const float* wi = sin_.data();
  for (int half = 1; half < size_; half *= 2) {
    for (int start = 0; start < size_; start += 2 * half) {
      float* ar = xr + start;
      float* ai = xi + start;
      float* br = ar + half;
      float* bi = ai + half;
      for (int k = 0; k < half; ++k) {
        const float tr = wr[k] * br[k] - wi[k] * bi[k];
        const float ti = wr[k] * bi[k] + wi[k] * br[k];
        br[k] = ar[k] - tr;
        bi[k] = ai[k] - ti;
        ar[k] += tr;
        ai[k] += ti;
      }
    }
    wr += half;
    wi += half;
  }
}

}  // namespace sv::robust
