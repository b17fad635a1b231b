#include "robust_cw/real_spectrum.h"

#include <fftw3.h>

#include <mutex>
#include <utility>

namespace sv::robust {
namespace {

std::mutex gPlanner;

}  // namespace

void RealSpectrum::FreeFloats::operator()(float* p) const {
  fftwf_free(p);
}
void RealSpectrum::FreeComplex::operator()(std::complex<float>* p) const {
  fftwf_free(p);
}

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

RealSpectrum::RealSpectrum(RealSpectrum&& other) noexcept
    : size_(other.size_),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)),
      plan_(std::exchange(other.plan_, nullptr)) {}

RealSpectrum& RealSpectrum::operator=(RealSpectrum&& other) noexcept {
  std::swap(size_, other.size_);
  std::swap(input_, other.input_);
  std::swap(output_, other.output_);
  std::swap(plan_, other.plan_);
  return *this;
}

RealSpectrum::~RealSpectrum() {
  if (!plan_) return;
  const std::lock_guard lock(gPlanner);
  fftwf_destroy_plan(plan_);
}

void RealSpectrum::transform() {
  fftwf_execute(plan_);
}

void RealSignal::FreeFloats::operator()(float* p) const {
  fftwf_free(p);
}
void RealSignal::FreeComplex::operator()(std::complex<float>* p) const {
  fftwf_free(p);
}

RealSignal::RealSignal(int size)
    : size_(size),
      input_(reinterpret_cast<std::complex<float>*>(
          fftwf_alloc_complex(static_cast<std::size_t>(size / 2 + 1)))),
      output_(fftwf_alloc_real(static_cast<std::size_t>(size))) {
  for (int k = 0; k <= size / 2; ++k) input_[k] = 0;
  const std::lock_guard lock(gPlanner);
  plan_ = fftwf_plan_dft_c2r_1d(size, reinterpret_cast<fftwf_complex*>(input_.get()),
                                output_.get(), FFTW_ESTIMATE);
}

RealSignal::RealSignal(RealSignal&& other) noexcept
    : size_(other.size_),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)),
      plan_(std::exchange(other.plan_, nullptr)) {}

RealSignal& RealSignal::operator=(RealSignal&& other) noexcept {
  std::swap(size_, other.size_);
  std::swap(input_, other.input_);
  std::swap(output_, other.output_);
  std::swap(plan_, other.plan_);
  return *this;
}

RealSignal::~RealSignal() {
  if (!plan_) return;
  const std::lock_guard lock(gPlanner);
  fftwf_destroy_plan(plan_);
}

void RealSignal::transform() {
  fftwf_execute(plan_);
}

}  // namespace sv::robust

