// One time base for the decoder's three clocks: input samples, working samples (after the front
// end) and frames (after the channel). Frame k is taken as working sample k x workingPerFrame
// comes in; it holds the audio of its filter's delay before that, and the matched sum's output
// a further half sum before that: both are taken off when a character's frames are told as
// input samples. The channel's delay is that of the filter in use, wide or narrow.
#pragma once

#include <cstdint>

namespace sv::robust {

class TimeBase {
 public:
  // `frontDelay`: the front end's delay in input samples.
  TimeBase(double samplesPerWorking, int workingPerFrame, double frontDelay);

  // The channel's delay in working samples, of the filter now in use.
  void setChannelDelay(double workingSamples);

  int workingPerFrame() const { return workingPerFrame_; }
  // Frames the channel's filter needs to fill after a lock before its output means anything.
  int settleFrames() const { return settleFrames_; }

  std::int64_t workingOfSample(std::int64_t sample) const;
  // The first frame boundary at or after a working sample, as a frame number.
  std::int64_t frameFromWorking(std::int64_t working) const {
    return (working + workingPerFrame_ - 1) / workingPerFrame_;
  }
  std::int64_t workingOfFrame(std::int64_t frame) const { return frame * workingPerFrame_; }
  // The input sample at the centre of what a matched sum ending at `frame` holds; `sumDelay`:
  // the matched sum's own delay in frames.
  std::int64_t sampleOfFrame(double frame, double sumDelay) const;
  // The first whole frame whose matched sum, of that delay, holds the input up to `sample` and
  // `marginFrames` more.
  std::int64_t frameAfterSample(std::int64_t sample, double sumDelay, double marginFrames) const;

 private:
  double frameSamples() const { return samplesPerWorking_ * workingPerFrame_; }

  double samplesPerWorking_;
  int workingPerFrame_;
  double frontDelay_;
  double delaySamples_ = 0;  // front end and channel, in input samples
  int settleFrames_ = 0;
};

}  // namespace sv::robust
