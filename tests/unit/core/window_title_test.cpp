#include "core/window_title.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(PickWindowByTitle, TheExactTitleFirstThenTheFirstThatBeginsWithIt) {
  const struct {
    std::vector<std::string> titles;
    std::optional<size_t> picked;
  } cases[] = {
      {{}, std::nullopt},
      {{"Sonavista", "Notes"}, std::nullopt},
      {{"On Enter"}, 0},
      {{"On Enter log", "On Enter"}, 1},           // a decoy that only begins with the title
      {{"On Enter log", "On Enter 2"}, 0},         // no exact title: the first beginning
      {{"Sonavista", "On Enter", "On Enter"}, 1},  // the first of equals
      {{"on enter", "ON ENTER"}, std::nullopt},    // case counts
      {{"Log On Enter", "On Ente"}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PickWindowByTitle(c.titles, "On Enter"), c.picked)
        << ::testing::PrintToString(c.titles);
  }
}

}  // namespace
}  // namespace sv
