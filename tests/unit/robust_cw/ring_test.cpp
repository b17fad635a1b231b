#include "robust_cw/ring.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace sv::robust {
namespace {

// Each position lands on the slot of its remainder, the negative ones and those beyond 32 bits
// (where the remainder is found another way) as well as the usual ones.
TEST(Ring, APositionLandsOnTheSlotOfItsRemainder) {
  const std::size_t capacities[] = {1, 2, 3, 7, 64, 1000, 6001, 72000};
  const std::int64_t positions[] = {0,          1,          2,           5,
                                    999,        6000,       71999,       72000,
                                    123456789,  0xfffffffe, 0xffffffff,  0x100000000,
                                    0x100000001, 1LL << 40, -1,          -7,
                                    -72001,     -(1LL << 40)};
  for (const std::size_t capacity : capacities) {
    Ring<int> ring(capacity);
    const auto n = static_cast<std::int64_t>(capacity);
    for (const std::int64_t position : positions) {
      const std::int64_t remainder = ((position % n) + n) % n;
      EXPECT_EQ(&ring.at(position), &ring.at(remainder))
          << "capacity " << capacity << ", position " << position;
    }
    // The slots from 0 on are the stored ones in turn.
    for (std::int64_t p = 0; p < n; ++p) ring.at(p) = static_cast<int>(p);
    for (std::int64_t p = 0; p < 3 * n; ++p) ASSERT_EQ(ring.at(p), p % n);
  }
}

}  // namespace
}  // namespace sv::robust
