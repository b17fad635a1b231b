#include "robust_cw/power_detector.h"

#include <algorithm>

namespace sv::robust {
namespace {

// The running sums are added up afresh this often, so that rounding cannot build up.
constexpr int kExactSumEvery = 4096;
// Overlapping short sums: the average of the powers of those that start in each of the
// matched length's frames varies as much as that of about 1.5 times as many independent ones
// over a piece's length (the squared triangle of two overlapping sums' correlation).
constexpr double kOverlapGain = 1.5;

}  // namespace

PowerDetector::PowerDetector(double framesPerSecond, int longestSum, int pieceFrames)
    : levels_(framesPerSecond),
      piece_(std::max(1, pieceFrames)),
      frames_(static_cast<std::size_t>(longestSum) + 1),
      pieces_(static_cast<std::size_t>(longestSum) + 1),
      powers_(2 * static_cast<std::size_t>(longestSum) + 2) {
  reset(false);
}

void PowerDetector::reset(bool keepLevels) {
  if (!keepLevels) levels_.reset();
  frames_.fill({});
  pieces_.fill(0.0);
  powers_.fill(0.0);
  count_ = 0;
  pieceSum_ = {};
  powerSum_ = 0;
  sinceExact_ = 0;
}

void PowerDetector::setSumLength(int frames) {
  sumLength_ = std::clamp(frames, 1, static_cast<int>(frames_.capacity()) - 1);
  pieceLength_ = std::min(piece_, sumLength_);
  averaged_ = sumLength_ - pieceLength_ + 1;
  degreesOfFreedom_ = 1 + kOverlapGain * (sumLength_ - pieceLength_) / pieceLength_;
  levels_.setDegreesOfFreedom(degreesOfFreedom_);
  addUpAfresh();
}

void PowerDetector::addUpAfresh() {
  sinceExact_ = 0;
  pieceSum_ = {};
  for (int i = 0; i < pieceLength_; ++i) {
    const std::complex<float> z = frames_.at(count_ - i);
    pieceSum_ += std::complex<double>(z.real(), z.imag());
  }
  powerSum_ = 0;
  for (int i = 0; i < averaged_; ++i) powerSum_ += pieces_.at(count_ - i);
}

double PowerDetector::push(std::complex<float> z) {
  ++count_;
  const std::complex<float> leaving = frames_.at(count_ - pieceLength_);
  frames_.at(count_) = z;
  pieceSum_ += std::complex<double>(z.real() - leaving.real(), z.imag() - leaving.imag());
  const double length = pieceLength_;
  const double piece = std::norm(pieceSum_) / (length * length);
  powerSum_ += piece - pieces_.at(count_ - averaged_);
  pieces_.at(count_) = piece;
  if (++sinceExact_ >= kExactSumEvery) addUpAfresh();
  const double power = std::max(0.0, powerSum_) / averaged_;
  powers_.at(count_) = power;
  return power;
}

}  // namespace sv::robust
