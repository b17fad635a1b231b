#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "adapters/fake_dialogs.h"

namespace sv {
namespace {

// A window's controls at their design values, and what else the file stores.
struct Window {
  MainForm form;
  int16_t DeviceIndex = 0;
  bool FreqLock = false;
  FakeWindowHost host;
  SpotForm spots;
  SettingsTarget target{form, DeviceIndex, FreqLock, host, spots};

  void apply(std::string_view contents) { ApplySettings(contents, target); }
  std::string text() const { return SettingsText(target); }
};

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Lines 38 to 52 of a file written with the spot panel at its design values.
const std::string kSpotPanelAtDesign = Lines({
    " 0 ",             // 38 rig: none
    "localhost:4532",  // 39 rigctld
    "",                // 40 model
    "/dev/ttyUSB0",    // 41 device
    "9600",            // 42 speed
    "600",             // 43 CW pitch
    "",                // 44 Dial kHz
    " 0 ",             // 45 its mode: CW
    " 0 ",             // 46 Spot server
    "7300",            // 47 port
    " 0 ",             // 48 Allow other computers
    " 0 ",             // 49 dialect: DX cluster
    "",                // 50 Own call
    " 0 ",             // 51 Log spots
    "10",              // 52 re-spot minutes
});

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The file a window at its design values writes, with some lines (counted from 1) replaced.
std::string DesignFileWith(const std::map<int, std::string>& replaced) {
  std::vector<std::string> lines = LinesOf(Window().text());
  for (const auto& [line, field] : replaced) lines.at(static_cast<size_t>(line - 1)) = field;
  return Lines(lines);
}

TEST(SettingsText, DesignValuesInTheFormOfEachKind) {
  const Window window;
  EXPECT_EQ(window.text(), Lines({
                               " 10 ",   // 1 dB/div
                               "48000",  // 2 rate
                               "2048",   // 3 samples
                               " 0 ",    // 4 reference level
                               "True",   // 5 Normal
                               "False",  // 6 Max Hold
                               "False",  // 7 Average
                               " 10 ",   // 8 averaging
                               " 0 ",    // 9 Overwrite
                               " 0 ",    // 10 trace 2 offset
                               "",       // 11 Freq-Max
                               "",       // 12 Freq-Min
                               " 255 ",  // 13 grid
                               " 0 ",    // 14 back
                               " 0 ",    // 15 update time
                               " 0 ",    // 16 Small
                               " 0 ",    // 17 B/W
                               " 0 ",    // 18 top
                               " 0 ",    // 19 left
                               " 0 ",    // 20 device
                               " 600 ",  // 21 threshold
                               " 400 ",  // 22 cross line
                               "FALSE",  // 23 stay on top
                               "FALSE",  // 24 filter lamp
                               " 1 ",    // 25 Gather
                               " 0 ",    // 26 Seperate
                               " 1 ",    // 27 Slow CPU
                               " 30 ",   // 28 space slider
                               "False",  // 29 frequency lock
                               " 0 ",    // 30 Log decoded text
                               " 0 ",    // 31 Peak
                               " 0 ",    // 32 Robust decoder
                               " 0 ",    // 33 Skimmer
                               " 0 ",    // 34 the Skimmer window's left,
                               " 0 ",    // 35 top,
                               " 0 ",    // 36 width
                               " 0 ",    // 37 and height
                           }) + kSpotPanelAtDesign);
}

// Every line holds a value of its own, so a line written or applied to the wrong control shows.
TEST(SettingsText, EveryLineReadsBackToItsControl) {
  Window saved;
  MainForm& f = saved.form;
  f.scrdBdiv.setValue(4);
  f.cboSRate.setText("22050");
  f.cboBins.setText("512");
  f.scrReflvl.setValue(-35);
  f.optAverage.setValue(true);
  f.scrAVG.setValue(57);
  f.chkOverWrite.setValue(1);
  f.scrT2Offset.setValue(12);
  f.txtFMax.setText("2500 \xC3\xA9t\xC3\xA9");  // "été": a character beyond ASCII
  f.txtFMin.setText("300");
  f.scrGridBrightness.setValue(100);
  f.scrBckBrightness.setValue(40);
  f.scrUpdateTime.setValue(25);
  f.chkSmall.setValue(1);
  f.chkBW.setValue(1);
  f.window.setRect({3000.5, 1515, kSmallWidth, kSmallHeight});
  saved.DeviceIndex = -1;
  f.Thresh.setValue(700);
  f.CrossIt.setValue(650);
  f.Check1.setValue(1);
  f.CompoundCB.setValue(0);
  f.SeperateCB.setValue(1);
  f.SlowCpu.setValue(0);
  f.VScroll2.setValue(45);
  saved.FreqLock = true;
  f.chkLogText.setValue(1);
  f.chkPeak.setValue(1);
  f.chkRobust.setValue(1);
  f.chkSkimmer.setValue(1);
  f.SkimmerPlace = {120, 80.5, 900, 640};

  const std::string text = saved.text();
  EXPECT_EQ(text, Lines({" 4 ",
                         "22050",
                         "512",
                         "-35 ",
                         "False",
                         "False",
                         "True",
                         " 57 ",
                         " 1 ",
                         " 12 ",
                         "2500 \xE9t\xE9",
                         "300",
                         " 100 ",
                         " 40 ",
                         " 25 ",
                         " 1 ",
                         " 1 ",
                         " 1515 ",
                         " 3000.5 ",
                         "-1 ",
                         " 700 ",
                         " 650 ",
                         "TRUE",
                         "FALSE",
                         " 0 ",
                         " 1 ",
                         " 0 ",
                         " 45 ",
                         "True",
                         " 1 ",
                         " 1 ",
                         " 1 ",
                         " 1 ",
                         " 120 ",
                         " 80.5 ",
                         " 900 ",
                         " 640 "}) +
                      kSpotPanelAtDesign);

  Window restored;
  restored.apply(text);
  const MainForm& r = restored.form;
  EXPECT_EQ(r.scrdBdiv.value(), 4);
  EXPECT_EQ(r.cboSRate.text(), "22050");
  EXPECT_EQ(r.cboBins.text(), "512");
  EXPECT_EQ(r.scrReflvl.value(), -35);
  EXPECT_FALSE(r.optNormal.value());
  EXPECT_FALSE(r.optMaxhold.value());
  EXPECT_TRUE(r.optAverage.value());
  EXPECT_EQ(r.scrAVG.value(), 57);
  EXPECT_EQ(r.chkOverWrite.value(), 1);
  EXPECT_EQ(r.scrT2Offset.value(), 12);
  EXPECT_EQ(r.txtFMax.text(), "2500 \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(r.txtFMin.text(), "300");
  EXPECT_EQ(r.scrGridBrightness.value(), 100);
  EXPECT_EQ(r.scrBckBrightness.value(), 40);
  EXPECT_EQ(r.scrUpdateTime.value(), 25);
  EXPECT_EQ(r.chkSmall.value(), 1);
  EXPECT_EQ(r.chkBW.value(), 1);
  EXPECT_EQ(r.window.rect().y, 1515);
  EXPECT_EQ(r.window.rect().x, 3000.5);
  EXPECT_EQ(restored.DeviceIndex, -1);
  EXPECT_EQ(r.Thresh.value(), 700);
  EXPECT_EQ(r.CrossIt.value(), 650);
  EXPECT_EQ(r.Check1.value(), 1);
  EXPECT_EQ(r.CompoundCB.value(), 0);
  EXPECT_EQ(r.SeperateCB.value(), 1);
  EXPECT_EQ(r.SlowCpu.value(), 0);
  EXPECT_EQ(r.VScroll2.value(), 45);
  EXPECT_TRUE(restored.FreqLock);
  EXPECT_EQ(r.chkLogText.value(), 1);
  EXPECT_EQ(r.chkPeak.value(), 1);
  EXPECT_EQ(r.chkRobust.value(), 1);
  EXPECT_EQ(r.chkSkimmer.value(), 1);
  EXPECT_EQ(r.SkimmerPlace, (Rect{120, 80.5, 900, 640}));
  EXPECT_EQ(restored.text(), text);

  // A file written with line feeds alone reads the same.
  std::string lineFeeds;
  for (char c : text)
    if (c != '\r') lineFeeds += c;
  Window fromLineFeeds;
  fromLineFeeds.apply(lineFeeds);
  EXPECT_EQ(fromLineFeeds.text(), text);
}

TEST(ApplySettings, TheSkimmerWindowTakesOnlyAPlaceItCanBeUsedAt) {
  const struct {
    std::vector<std::string> fields;  // lines 34 to 37
    Rect place;
  } cases[] = {
      {{" 10 ", " 20 ", " 800 ", " 500 "}, {10, 20, 800, 500}},
      {{"-5 ", "-1 ", " 800 ", " 500 "}, {0, 0, 800, 500}},  // off the screen's top left
      {{" 10 ", " 20 ", " 50 ", " 40 "}, {10, 20, 0, 0}},    // too small to use
      {{"x", "", "1e40", "nan"}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Window w;
    w.apply(DesignFileWith({{34, c.fields[0]}, {35, c.fields[1]}, {36, c.fields[2]}, {37, c.fields[3]}}));
    EXPECT_EQ(w.form.SkimmerPlace, c.place) << c.fields[0] << c.fields[2];
  }
}

TEST(ApplySettings, RunsEachControlsHandlingButNoListSelection) {
  Window window;
  std::vector<std::string> ran;
  window.form.scrReflvl.onChange = [&] { ran.push_back("scrReflvl"); };
  window.form.txtFMax.onChange = [&] { ran.push_back("txtFMax"); };
  window.form.chkBW.onClick = [&] { ran.push_back("chkBW"); };
  window.form.cboSRate.onClick = [&] { ran.push_back("cboSRate"); };
  window.form.cboBins.onClick = [&] { ran.push_back("cboBins"); };
  window.apply(DesignFileWith({{2, "11025"}, {3, "256"}, {4, "-20 "}, {11, "1500"}, {17, " 1 "}}));
  EXPECT_EQ(ran, (std::vector<std::string>{"scrReflvl", "txtFMax", "chkBW"}));
  EXPECT_EQ(window.form.cboSRate.text(), "11025");
  EXPECT_EQ(window.form.cboSRate.listIndex(), 3);  // the list follows the text
}

// A value its control refuses, or one beyond 16 bits, leaves the control as it was; the lines
// after it are still read (line 28 carries 45 in every case).
TEST(ApplySettings, RefusedValuesLeaveTheControlAndReadingGoesOn) {
  const struct {
    int line;
    std::string field;
    std::function<int(const MainForm&)> value;
    int design;
  } cases[] = {
      {1, " 40 ", [](const MainForm& f) { return f.scrdBdiv.value(); }, 10},
      {1, " 1 ", [](const MainForm& f) { return f.scrdBdiv.value(); }, 10},
      {1, " 40000 ", [](const MainForm& f) { return f.scrdBdiv.value(); }, 10},
      {1, "1e999", [](const MainForm& f) { return f.scrdBdiv.value(); }, 10},
      {4, " 100 ", [](const MainForm& f) { return f.scrReflvl.value(); }, 0},
      {4, "-32769 ", [](const MainForm& f) { return f.scrReflvl.value(); }, 0},
      {4, std::string(5000, '9'), [](const MainForm& f) { return f.scrReflvl.value(); }, 0},
      {8, " 0 ", [](const MainForm& f) { return f.scrAVG.value(); }, 10},
      {9, " 2 ", [](const MainForm& f) { return f.chkOverWrite.value(); }, 0},
      {13, " 256 ", [](const MainForm& f) { return f.scrGridBrightness.value(); }, 255},
      {15, " 41 ", [](const MainForm& f) { return f.scrUpdateTime.value(); }, 0},
      {21, " 1001 ", [](const MainForm& f) { return f.Thresh.value(); }, 600},
      {25, "-1 ", [](const MainForm& f) { return f.CompoundCB.value(); }, 1},
      {30, " 5 ", [](const MainForm& f) { return f.chkLogText.value(); }, 0},
  };
  for (const auto& c : cases) {
    Window window;
    window.apply(DesignFileWith({{c.line, c.field}, {28, " 45 "}}));
    EXPECT_EQ(c.value(window.form), c.design) << "line " << c.line << ": " << c.field;
    EXPECT_EQ(window.form.VScroll2.value(), 45) << "line " << c.line << ": " << c.field;
  }
}

TEST(ApplySettings, IntegersRoundHalvesToEvenAndANonNumberCountsAsZero) {
  Window window;
  window.form.scrReflvl.setValue(-20);
  window.apply(DesignFileWith({{1, " 4.5 "}, {4, "abc"}, {8, "12.5dB"}, {28, "44.5"}}));
  EXPECT_EQ(window.form.scrdBdiv.value(), 4);
  EXPECT_EQ(window.form.scrReflvl.value(), 0);
  EXPECT_EQ(window.form.scrAVG.value(), 12);
  EXPECT_EQ(window.form.VScroll2.value(), 44);
}

TEST(ApplySettings, TruthAndMarkerLinesCompareAsEachLineSays) {
  const struct {
    int line;
    const char* field;
    std::function<bool(const Window&)> expected;
  } cases[] = {
      // Trace modes: any case of "true" selects, anything else deselects.
      {5, "true", [](const Window& w) { return w.form.optNormal.value(); }},
      {5, "TRUE", [](const Window& w) { return w.form.optNormal.value(); }},
      {5, "yes", [](const Window& w) { return !w.form.optNormal.value(); }},
      {5, "True ", [](const Window& w) { return !w.form.optNormal.value(); }},
      {6, "tRuE", [](const Window& w) { return w.form.optMaxhold.value(); }},
      // Stay on top: "TRUE" exactly, leading blanks skipped.
      {23, "TRUE", [](const Window& w) { return w.form.Check1.value() == 1; }},
      {23, "   TRUE", [](const Window& w) { return w.form.Check1.value() == 1; }},
      {23, "True", [](const Window& w) { return w.form.Check1.value() == 0; }},
      {23, "true", [](const Window& w) { return w.form.Check1.value() == 0; }},
      // The filter lamp is never applied.
      {24, "TRUE", [](const Window& w) { return !w.form.Shape2.visible(); }},
      // The frequency lock: "True" exactly.
      {29, "True", [](const Window& w) { return w.FreqLock; }},
      {29, "TRUE", [](const Window& w) { return !w.FreqLock; }},
      {29, "true", [](const Window& w) { return !w.FreqLock; }},
  };
  for (const auto& c : cases) {
    Window window;
    window.form.optMaxhold.setValue(true);
    std::map<int, std::string> lines = {{5, "False"}, {6, "False"}};  // no trace mode selected
    lines[c.line] = c.field;
    window.apply(DesignFileWith(lines));
    EXPECT_TRUE(c.expected(window)) << "line " << c.line << ": " << c.field;
  }

  // "FALSE" on line 23 leaves a checked box checked: nothing unchecks it.
  Window onTop;
  onTop.form.Check1.setValue(1);
  onTop.apply(DesignFileWith({{23, "FALSE"}}));
  EXPECT_EQ(onTop.form.Check1.value(), 1);
}

TEST(ApplySettings, WindowPositionOnlyWhereTheScreenAllowsIt) {
  const struct {
    const char* top;
    const char* left;
    double expectedTop, expectedLeft;
  } cases[] = {
      {" 1500 ", " 2000 ", 1500, 2000},
      {" 1234.5 ", " 0 ", 1234.5, 0},
      {" 12000 ", " 99999 ", 12000, 99999},  // the bottom edge itself; any left beyond the width
      {" 12015 ", " 1e9 ", 300, 1e9},        // below the screen: the top stays
      {"-15 ", "-30 ", 300, 450},            // a monitor left of or above the first
      {" 1e39 ", " 1e39 ", 300, 450},        // no single-precision value holds these
      {"abc", "", 300, 450},                 // not a number: the window stays
      {" 3e38 ", " 3e38 ", 300, 3e38f},
  };
  for (const auto& c : cases) {
    Window window;
    window.host.screenHeightUnits = 12000;
    window.form.window.setRect({450, 300, kSmallWidth, kSmallHeight});
    window.apply(DesignFileWith({{18, c.top}, {19, c.left}}));
    EXPECT_EQ(window.form.window.rect().y, c.expectedTop) << c.top;
    EXPECT_EQ(window.form.window.rect().x, c.expectedLeft) << c.left;
  }
}

TEST(ApplySettings, AShortFileAppliesWhatItHolds) {
  Window window;
  window.apply(" 5 \r\n22050\r\n512\r\n-30 ");  // no line end after the last line
  const std::vector<std::string> lines = LinesOf(window.text());
  EXPECT_EQ(std::vector(lines.begin(), lines.begin() + 4),
            (std::vector<std::string>{" 5 ", "22050", "512", "-30 "}));
  const std::vector<std::string> design = LinesOf(Window().text());
  EXPECT_EQ(std::vector(lines.begin() + 4, lines.end()),
            std::vector(design.begin() + 4, design.end()));

  // A file of the 29 standard lines does not touch the opt-in boxes.
  Window standard;
  standard.form.chkLogText.setValue(1);
  standard.form.chkPeak.setValue(1);
  standard.form.chkRobust.setValue(1);
  standard.apply(Lines(std::vector(design.begin(), design.begin() + 29)));
  EXPECT_EQ(standard.form.chkLogText.value(), 1);
  EXPECT_EQ(standard.form.chkPeak.value(), 1);
  EXPECT_EQ(standard.form.chkRobust.value(), 1);
}

TEST(ApplySettings, ACommaInATextShiftsEveryLaterLineByOneField) {
  Window window;
  window.apply(DesignFileWith({{11, "3,000"}, {13, " 77 "}, {14, " 66 "}}));
  EXPECT_EQ(window.form.txtFMax.text(), "3");
  EXPECT_EQ(window.form.txtFMin.text(), "000");
  EXPECT_EQ(window.form.scrGridBrightness.value(), 0);  // line 12, empty: counts as 0
  EXPECT_EQ(window.form.scrBckBrightness.value(), 77);
}

// Damaged files: each gives a defined outcome, and the controls keep values they can hold.
TEST(ApplySettings, DamagedFilesNeverHurt) {
  {
    Window window;
    window.apply("");
    EXPECT_EQ(window.text(), Window().text());
  }
  {
    // A quote without its end swallows the rest of the file into the first field.
    Window window;
    window.apply(DesignFileWith({{1, "\"dB 4 "}, {4, "-30 "}}));
    EXPECT_EQ(window.text(), Window().text());
  }
  {
    // Lines after the known ones are never read.
    Window window;
    std::string extra = DesignFileWith({{28, " 45 "}});
    for (int i = 0; i < 1000; ++i) extra += "TRUE,\"x\r\n";
    window.apply(extra);
    EXPECT_EQ(window.text(), DesignFileWith({{28, " 45 "}}));
  }
  {
    // A huge first line: its number fits no control; the next lines still apply.
    Window window;
    window.apply(std::string(3 << 20, '7') + "\r\n22050\r\n");
    EXPECT_EQ(window.form.scrdBdiv.value(), 10);
    EXPECT_EQ(window.form.cboSRate.text(), "22050");
  }
  {
    // Binary junk, including bytes that are control characters and broken text.
    std::mt19937 random(8);
    for (int run = 0; run < 50; ++run) {
      std::string junk(4096, '\0');
      for (char& c : junk) c = static_cast<char>(random());
      Window window;
      window.apply(junk);
      const MainForm& f = window.form;
      EXPECT_TRUE(f.window.rect().y >= 0 && f.window.rect().y <= window.host.screenHeightUnits);
      EXPECT_GE(f.window.rect().x, 0);
    }
  }
}

}  // namespace
}  // namespace sv
