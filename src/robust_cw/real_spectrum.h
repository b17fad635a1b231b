// FFTW's single-precision transform of a real block, planned once: the block goes in through
// input(), its spectrum (bins 0 to size / 2) comes out of bin(). FFTW's planner is not safe to
// call from two threads at once, so planning and destroying a plan take one lock.
#pragma once

#include <complex>
#include <memory>

struct fftwf_plan_s;

namespace sv::robust {

class RealSpectrum {
 public:
  explicit RealSpectrum(int size);
  RealSpectrum(RealSpectrum&&) noexcept;
  RealSpectrum& operator=(RealSpectrum&&) noexcept;
  ~RealSpectrum();

  int size() const { return size_; }
  float* input() { return input_.get(); }
  // Transforms the input, which it leaves as it was. Allocates nothing.
  void transform();
  std::complex<float> bin(int k) const { return output_[k]; }
  double power(int k) const {
    const double re = output_[k].real(), im = output_[k].imag();
    return re * re + im * im;
  }

 private:
  struct FreeFloats {
    void operator()(float* p) const;
  };
  struct FreeComplex {
    void operator()(std::complex<float>* p) const;
  };
  int size_;
  std::unique_ptr<float[], FreeFloats> input_;
  std::unique_ptr<std::complex<float>[], FreeComplex> output_;
  fftwf_plan_s* plan_ = nullptr;
};

// FFTW's single-precision inverse transform of a complex block, planned once: the spectrum
// goes in through bins(), which the transform overwrites, and the block comes out of output(),
// size times the block whose spectrum it is. Planned under the same lock.
class ComplexSignal {
 public:
  explicit ComplexSignal(int size);
  ComplexSignal(ComplexSignal&&) noexcept;
  ComplexSignal& operator=(ComplexSignal&&) noexcept;
  ~ComplexSignal();

  int size() const { return size_; }
  std::complex<float>* bins() { return input_.get(); }
  // Allocates nothing.
  void transform();
  const std::complex<float>* output() const { return output_.get(); }

 private:
  struct FreeComplex {
    void operator()(std::complex<float>* p) const;
  };
  int size_;
  std::unique_ptr<std::complex<float>[], FreeComplex> input_, output_;
  fftwf_plan_s* plan_ = nullptr;
};

}  // namespace sv::robust
