#include "robust_cw/time_base.h"

#include <gtest/gtest.h>

namespace sv::robust {
namespace {

TEST(TimeBase, TakesOffTheDelayOfTheFilterInUse) {
  // Four input samples a working sample, twenty working samples a frame (80 input samples),
  // a front end 10 samples late and a matched sum two frames late. Frame 9 is taken as working
  // sample 180 (input sample 720) comes in.
  const struct {
    double channelDelay;  // working samples
    std::int64_t sampleOfFrame9;
    int settleFrames;
  } cases[] = {
      {0, 720 - 10 - 160, 0},
      {50, 720 - 10 - 200 - 160, 5},  // the wide filter, say
      {70, 720 - 10 - 280 - 160, 7},  // a longer narrow one
  };
  for (const auto& c : cases) {
    TimeBase time(4, 20, 10);
    time.setChannelDelay(c.channelDelay);
    EXPECT_EQ(time.sampleOfFrame(9, 2), c.sampleOfFrame9) << c.channelDelay;
    EXPECT_EQ(time.settleFrames(), c.settleFrames) << c.channelDelay;
    // Back from the sample to the frame whose sum holds it.
    EXPECT_EQ(time.frameAfterSample(c.sampleOfFrame9, 2, 0), 9) << c.channelDelay;
    EXPECT_EQ(time.frameAfterSample(c.sampleOfFrame9, 2, 1.5), 11) << c.channelDelay;
  }
}

TEST(TimeBase, ConvertsBetweenItsClocks) {
  TimeBase time(4, 20, 0);
  EXPECT_EQ(time.workingOfSample(83), 20);
  EXPECT_EQ(time.frameFromWorking(40), 2);
  EXPECT_EQ(time.frameFromWorking(41), 3);
  EXPECT_EQ(time.workingOfFrame(3), 60);
  EXPECT_EQ(time.sampleOfFrame(-5, 0), 0);  // never before the start
}

}  // namespace
}  // namespace sv::robust
