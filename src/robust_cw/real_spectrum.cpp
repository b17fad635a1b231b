/*
 * Owns FFTW's aligned arrays and the plans that run over them, for a real block's spectrum and for
 * the way back from a complex one. Each constructor allocates, zeroes the input and then plans on
 * those very arrays, so the caller fills the same input before every transform and reads the same
 * output after it. Executing takes no lock.
 */
#include "robust_cw/real_spectrum.h"

#include <fftw3.h>

#include <mutex>
#include <utility>

namespace sv::robust {
namespace {

// Shared by both classes, since FFTW's planner state is global to the process.
std::mutex gPlanner;

}  // namespace

// Memory from fftwf_alloc_* must go back through fftwf_free, not delete[].
void RealSpectrum::FreeFloats::operator()(float* p) const {
  fftwf_free(p);
}
void RealSpectrum::FreeComplex::operator()(std::complex<float>* p) const {
  fftwf_free(p);
}

// A real block's spectrum is conjugate-symmetric, so size / 2 + 1 bins hold it all: 8 samples give
// bins 0 to 4.
RealSpectrum::RealSpectrum(int size)
    : size_(size),
      input_(fftwf_alloc_real(static_cast<std::size_t>(size))),
      output_(reinterpret_cast<std::complex<float>*>(
          fftwf_alloc_complex(static_cast<std::size_t>(size / 2 + 1)))) {
  for (int i = 0; i < size; ++i) input_[i] = 0;
  // FFTW_ESTIMATE plans without running trial transforms, so the plan is the same on every
  // run and machine load, and planning leaves the arrays alone.
  const std::lock_guard lock(gPlanner);
  plan_ = fftwf_plan_dft_r2c_1d(size, input_.get(), reinterpret_cast<fftwf_complex*>(output_.get()),
                                FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
}

// The plan holds the arrays' raw addresses; moving the pointers leaves the arrays where they are,
// so it stays valid. The source is left without plan or arrays and must not be transformed.
RealSpectrum::RealSpectrum(RealSpectrum&& other) noexcept
    : size_(other.size_),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)),
      plan_(std::exchange(other.plan_, nullptr)) {}

// The old plan and arrays leave together in `other`, whose destructor frees them.
RealSpectrum& RealSpectrum::operator=(RealSpectrum&& other) noexcept {
  std::swap(size_, other.size_);
  std::swap(input_, other.input_);
  std::swap(output_, other.output_);
  std::swap(plan_, other.plan_);
  return *this;
}

// A moved-from object has no plan and skips the lock.
RealSpectrum::~RealSpectrum() {
  if (!plan_) return;
  const std::lock_guard lock(gPlanner);
  fftwf_destroy_plan(plan_);
}

void RealSpectrum::transform() {
  fftwf_execute(plan_);
}

void ComplexSignal::FreeComplex::operator()(std::complex<float>* p) const {
  fftwf_free(p);
}

ComplexSignal::ComplexSignal(int size)
    : size_(size),
      input_(reinterpret_cast<std::complex<float>*>(
          fftwf_alloc_complex(static_cast<std::size_t>(size)))),
      output_(reinterpret_cast<std::complex<float>*>(
          fftwf_alloc_complex(static_cast<std::size_t>(size)))) {
  for (int k = 0; k < size; ++k) input_[k] = 0;
  const std::lock_guard lock(gPlanner);
  // FFTW does not normalise: with size 4, a lone 1 in bin 0 comes out as four 1s, not quarters.
  plan_ = fftwf_plan_dft_1d(size, reinterpret_cast<fftwf_complex*>(input_.get()),
                            reinterpret_cast<fftwf_complex*>(output_.get()), FFTW_BACKWARD,
                            FFTW_ESTIMATE);
}

ComplexSignal::ComplexSignal(ComplexSignal&& other) noexcept
    : size_(other.size_),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)),
      plan_(std::exchange(other.plan_, nullptr)) {}

ComplexSignal& ComplexSignal::operator=(ComplexSignal&& other) noexcept {
  std::swap(size_, other.size_);
  std::swap(input_, other.input_);
  std::swap(output_, other.output_);
  std::swap(plan_, other.plan_);
  return *this;
}

ComplexSignal::~ComplexSignal() {
  if (!plan_) return;
  const std::lock_guard lock(gPlanner);
  fftwf_destroy_plan(plan_);
}

void ComplexSignal::transform() {
  fftwf_execute(plan_);
}

}  // namespace sv::robust
