#include "robust_cw/fir_decimator.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace sv::robust {
namespace {

// Four floats, two complex sums, in one register; the compilers' vector extension keeps the
// multiplications and additions exactly those written.
typedef float Floats4 __attribute__((vector_size(16)));
typedef float Floats2 __attribute__((vector_size(8)));

Floats4 Load(const float* p) {
  Floats4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void Store(float* p, Floats4 v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace

FirDecimator::FirDecimator(int factor, const std::vector<float>& taps)
    : factor_(factor),
      length_(taps.size()),
      open_((taps.size() - 1) / static_cast<std::size_t>(factor) + 1),
      weights_(static_cast<std::size_t>(factor)),
      sums_(4 * open_) {
  assert(factor >= 1 && !taps.empty());
  // A sample that comes toGo samples before output k is taken is weighed by tap toGo for k,
  // by tap toGo + factor for k + 1, and so on while the window reaches back to it.
  for (std::size_t toGo = 0; toGo < weights_.size(); ++toGo) {
    for (std::size_t m = toGo; m < length_; m += static_cast<std::size_t>(factor)) {
      weights_[toGo].push_back(taps[m]);
      weights_[toGo].push_back(taps[m]);
    }
  }
  reset();
}

void FirDecimator::reset() {
  std::fill(sums_.begin(), sums_.end(), 0.0f);
  first_ = 0;
}

void FirDecimator::add(const std::complex<float>* x, int toGo) {
  const std::vector<float>& weights = weights_[static_cast<std::size_t>(toGo)];
  const float* w = weights.data();
  const std::size_t n = weights.size();
  float* sums = sums_.data() + 2 * first_;
  // The sample twice over, built in the register: through memory it waits on a store.
  Floats2 x2;
  std::memcpy(&x2, x, sizeof x2);
  const Floats4 xs = __builtin_shufflevector(x2, x2, 0, 1, 0, 1);
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const Floats4 weighed = Load(w + i) * xs;
    Store(sums + i, Load(sums + i) + weighed);
  }
  for (; i < n; i += 2) {
    const float re = w[i] * x->real(), im = w[i + 1] * x->imag();
    sums[i] += re;
    sums[i + 1] += im;
  }
}

void FirDecimator::process(const std::complex<float>* in, std::size_t outputs,
                           std::complex<float>* out) {
  for (std::size_t k = 0; k < outputs; ++k) {
    add(in++, 0);
    out[k] = {sums_[2 * first_], sums_[2 * first_ + 1]};
    // The output taken, the next opens behind the others, the room after them used up first.
    if (++first_ + open_ > sums_.size() / 2) {
      std::copy_n(sums_.begin() + static_cast<std::ptrdiff_t>(2 * first_), 2 * (open_ - 1),
                  sums_.begin());
      first_ = 0;
    }
    const std::size_t newest = 2 * (first_ + open_ - 1);
    sums_[newest] = sums_[newest + 1] = 0.0f;
    for (int toGo = factor_ - 1; toGo > 0; --toGo) add(in++, toGo);
  }
}

}  // namespace sv::robust
