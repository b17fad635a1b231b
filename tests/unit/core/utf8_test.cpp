/*
 * Checks Utf16ToUtf8 against UTF-8 bytes written out by hand, from one to four bytes per
 * character, and pins that a surrogate without its partner becomes U+FFFD.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(Utf16ToUtf8Test, EncodesEveryPlane) {
  struct Case {
    std::u16string in;
    std::string out;
  };
  const Case cases[] = {
      {u"CQ 73", "CQ 73"},
      {u"\u00C4\u00E9", "\xC3\x84\xC3\xA9"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\U0001F4FB", "\xF0\x9F\x93\xBB"},
      {u"a\xD800z", "a\xEF\xBF\xBDz"},  // lone high surrogate
      {u"\xDC00", "\xEF\xBF\xBD"},      // lone low surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16ToUtf8(c.in), c.out);
}

}  // namespace
}  // namespace sv
