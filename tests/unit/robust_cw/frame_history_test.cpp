/*
 * Checks the two stores that keep recent values under their stream positions: a ring, and a
 * history of frames that also remembers retunes.
 */
#include "robust_cw/frame_history.h"

#include <gtest/gtest.h>

#include "robust_cw/ring.h"

namespace sv::robust {
namespace {

TEST(Ring, AddressesItsValuesByTheirPositionInTheStream) {
  Ring<int> ring(4);
  // Twelve writes go into four slots, so only positions 6 to 9 survive; starting at -2 shows that
  // a negative position finds its slot too.
  for (int position = -2; position < 10; ++position) ring.at(position) = position;
  for (int position = 6; position < 10; ++position) EXPECT_EQ(ring.at(position), position);
  EXPECT_EQ(ring.at(2), 6);  // overwritten by the position four on
  ring.fill(0);
  EXPECT_EQ(ring.at(-1), 0);
}

TEST(FrameHistory, KeepsTheLastFramesSinceTheLockOnceTheFilterHasFilled) {
  FrameHistory history(8, 3);
  history.start(100, 103);  // frames from 100, kept from 103
  // Frame 100 + i carries the value i: pushes of frames 100 to 102 return false, and 103 is the
  // first one kept.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(history.push({float(i), 0}), i >= 3) << i;
  EXPECT_EQ(history.end(), 106);
  EXPECT_EQ(history.lockFrame(), 100);
  EXPECT_EQ(history.oldest(), 103);
  EXPECT_EQ(history.at(104).real(), 4);
  for (int i = 6; i < 20; ++i) history.push({float(i), 0});
  EXPECT_EQ(history.oldest(), 112);  // eight frames back
  EXPECT_EQ(history.at(112).real(), 12);
  EXPECT_EQ(history.at(119).real(), 19);
}

TEST(FrameHistory, TellsTheLastRetunesNewestFirstUntilTheNextLock) {
  FrameHistory history(8, 3);
  history.start(0, 0);
  for (int i = 0; i < 5; ++i) {
    history.push({});
    history.retuned(i);  // after frame i
  }
  ASSERT_EQ(history.retunes(), 3u);  // the room it has
  EXPECT_EQ(history.retune(0).frame, 4);
  EXPECT_EQ(history.retune(0).hz, 4);
  // Retunes after frames 0 and 1 have dropped out, so the last index holds frame 2.
  EXPECT_EQ(history.retune(2).frame, 2);
  history.start(10, 10);
  EXPECT_EQ(history.retunes(), 0u);
}

}  // namespace
}  // namespace sv::robust
