#include <gtest/gtest.h>

#include <cmath>

#include "windows/font_fallback.h"
#include "windows/text_area.h"

namespace sv {
namespace {

const std::vector<std::string> kDebian = {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif",
                                          "Nimbus Sans", "Nimbus Roman",     "Nimbus Mono PS"};
const std::vector<std::string> kWithLiberation = {"DejaVu Sans", "Liberation Sans",
                                                  "Liberation Serif", "Liberation Mono"};

TEST(FontFallback, ShowsTheClosestInstalledFamily) {
  const struct {
    const char* wanted;
    const std::vector<std::string>* installed;
    const char* shown;
  } cases[] = {
      {"DejaVu Serif", &kDebian, "DejaVu Serif"},          // installed
      {"dejavu sans mono", &kDebian, "DejaVu Sans Mono"},  // any letter case
      {"MS Sans Serif", &kDebian, "DejaVu Sans"},          // "Serif" in a sans serif's name
      {"MS Sans Serif", &kWithLiberation, "Liberation Sans"},
      {"Courier New", &kDebian, "DejaVu Sans Mono"},
      {"Lucida Console", &kWithLiberation, "Liberation Mono"},
      {"Times New Roman", &kDebian, "DejaVu Serif"},
      {"Times New Roman", &kWithLiberation, "Liberation Serif"},
      {"Comic Sans MS", &kDebian, "DejaVu Sans"},
      {"Wingdings", &kDebian, "DejaVu Sans"},  // nothing to go by: sans serif
  };
  // The wanted name goes into the failure message because the same expected family occurs in
  // several rows.
  for (const auto& c : cases)
    EXPECT_EQ(FallbackFamily(c.wanted, *c.installed), c.shown) << c.wanted;
  // Nothing that resembles it: the desktop's own substitution decides.
  EXPECT_EQ(FallbackFamily("Courier New", {"Symbol"}), "Courier New");
}

TEST(TextArea, RefusesFontsItCannotTakeAndKeepsThePreviousOne) {
  TextArea area("", {}, {"MS Sans Serif", 9.75f});
  int refreshes = 0;
  area.subscribe([&refreshes] { ++refreshes; });

  // Together with the accepted sizes further down, these values fix the range at 1 to 1638 points:
  // 0.5 and 1639 lie just outside it. NaN needs its own case, since every ordered comparison with
  // it is false.
  for (const double size : {0.0, -3.0, 0.5, 1639.0, 1e30, double(NAN), double(INFINITY)})
    EXPECT_FALSE(area.setFontSize(size)) << size;
  // The explicit length 3 keeps the bytes after the embedded NUL; without it the string would end
  // at "A" and be a usable name.
  for (const std::string& name :
       {std::string(), std::string("Bad\nName"), std::string("A\0B", 3), std::string(256, 'x')})
    EXPECT_FALSE(area.setFontName(name)) << name;
  EXPECT_EQ(area.font().family, "MS Sans Serif");
  EXPECT_EQ(area.font().pointSize, 9.75f);
  EXPECT_EQ(refreshes, 0);

  EXPECT_TRUE(area.setFontSize(1));
  EXPECT_TRUE(area.setFontSize(1638));
  EXPECT_TRUE(area.setFontName("Font That Is Not Installed"));  // kept; the view falls back
  EXPECT_TRUE(area.setFontName("Schrift \xC3\x9C"));
  // One notification for each of the four accepted calls; the eleven refused ones added none.
  EXPECT_EQ(refreshes, 4);
}

}  // namespace
}  // namespace sv
