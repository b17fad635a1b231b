#include "cw/tone_detector.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "adapters/fake_event_pump.h"
#include "adapters/memory_text_pane.h"
#include "adapters/recording_canvas.h"
#include "adapters/simulated_clock.h"
#include "cw/decoder.h"
#include "cw/morse_table.h"
#include "cw/tuning_controls.h"
#include "cw/word_handler.h"
#include "display/plot_drawer.h"
#include "display/trace_scaler.h"

namespace sv {
namespace {

// The detector wired as in the window: the real decoder and word handling behind it, and the
// tuning controls so that a change of CenterF rewrites the frequency boxes.
class ToneDetectorTest : public ::testing::Test {
 protected:
  ToneDetectorTest() {
    table.MakeChar();
    flags.CwMode = true;
    form.CenterF.setValue(1000);  // Freq-Max 1000, Freq-Min 500: passband 650..850 Hz
    form.Thresh.setValue(880);
    form.CWSp.setCaption("20");    // a working speed figure: no automatic re-sync
    form.Shape1.setVisible(true);  // speed locked: the estimate stays where a test puts it
    pane.setText(u" ");            // as Clear leaves it
    clock.set(10000);
  }

  // The detector step for bin i at `hz` with the plot level `y`.
  void Bin(int32_t i, float hz, double y) {
    points.BinFreq = hz;
    points.BinY = y;
    detector.bin(i);
  }
  // A whole pass over the given bins.
  void Pass(const std::vector<std::pair<float, double>>& bins) {
    detector.beginPass();
    for (size_t i = 0; i < bins.size(); ++i)
      Bin(static_cast<int32_t>(i), bins[i].first, bins[i].second);
    detector.endPass();
  }
  void KeyDownAt750() { Bin(4, 750, 500); }
  void KeyUpAt750() { Bin(4, 750, 1000); }

  SimulatedClock clock;
  MainForm form;
  PlotPoints points;
  DecodeFlags flags;
  KeyState key;
  SpeedState speed;
  WordState words;
  MorseTable table;
  MemoryTextPane pane;
  RecordingCanvas canvas;
  LevelState levels;
  SpectrumState spectrum;
  FakeEventPump pump;
  PlotDrawer drawer{canvas, form, levels, points, spectrum};
  TuningControls tuning{form, flags, key, speed, pane, drawer, clock, pump};
  Decoder decoder{clock, pane, form, table, key, speed, words};
  WordHandler wordHandler{clock, pane, form, key, speed, words};
  ToneDetector detector{clock, form, points, flags, key, speed, decoder, wordHandler};
};

TEST_F(ToneDetectorTest, PassbandEdgesAreOutside) {
  struct Case {
    const char* fMax;
    const char* fMin;
    bool filter;
    float hz;
    bool inside;
  };
  const Case cases[] = {
      {"1000", "500", false, 650.0f, false},
      {"1000", "500", false, 650.01f, true},
      {"1000", "500", false, 849.99f, true},
      {"1000", "500", false, 850.0f, false},
      {"1000", "500", true, 745.0f, false},
      {"1000", "500", true, 745.01f, true},
      {"1000", "500", true, 754.99f, true},
      {"1000", "500", true, 755.0f, false},
      {"1075", "537.5", false, 706.25f, false},
      {"1075", "537.5", false, 706.3f, true},
      {"1000", "", false, 950.0f, true},
      {"", "500", false, -250.0f, true},
      // 649.99999999 Hz is 650 in single precision, so 650 Hz is still outside.
      {"999.99999999", "500", false, 650.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fMax) + "/" + c.fMin + " at " + std::to_string(c.hz));
    form.txtFMax.setText(c.fMax);
    form.txtFMin.setText(c.fMin);
    flags.FilterOn = c.filter;
    key = KeyState{};
    Bin(4, c.hz, 500);
    EXPECT_EQ(key.ToneOn, c.inside);
  }
}

TEST_F(ToneDetectorTest, PassbandFollowsTheBoxesWithinOnePass) {
  KeyDownAt750();
  EXPECT_DOUBLE_EQ(key.PassLow, 650);
  EXPECT_DOUBLE_EQ(key.PassHigh, 850);
  flags.FilterOn = true;
  form.txtFMax.setText("1200");
  form.txtFMin.setText("600");
  Bin(5, 900, 1000);
  EXPECT_DOUBLE_EQ(key.PassLow, 895);
  EXPECT_DOUBLE_EQ(key.PassHigh, 905);
}

TEST_F(ToneDetectorTest, ThresholdHysteresisAt880) {
  speed.DashMs = 300;  // character gap after 180 ms
  speed.DotMs = 100;
  Bin(4, 750, 880);
  EXPECT_FALSE(key.ToneOn) << "the threshold line itself is not above the threshold";
  Bin(4, 750, 879.9);
  EXPECT_TRUE(key.ToneOn);

  clock.advance(100);
  Bin(4, 750, 906.3);
  EXPECT_TRUE(key.ToneOn) << "below 1.03 x 880 the tone holds";
  Bin(4, 750, 906.4);
  EXPECT_FALSE(key.ToneOn);
  EXPECT_EQ(speed.ElementBuf, ".");

  // The character gap counts any level from the threshold down, also outside the passband.
  clock.advance(180);
  Bin(0, 100, 879.9);
  EXPECT_FALSE(key.CharEnd);
  EXPECT_EQ(speed.ElementBuf, ".");
  Bin(0, 100, 880);
  EXPECT_TRUE(speed.ElementBuf.empty());
  EXPECT_EQ(pane.plainText(), " E");
}

TEST_F(ToneDetectorTest, ToneOnTakesTwoClockReadingsAndSetsTheWaterfallLevel) {
  // A clock that moves one millisecond at every reading shows which readings are separate.
  class SteppingClock : public Clock {
   public:
    int32_t tickCount() override { return ++now; }
    double secondsSinceMidnight() override { return 0; }
    int32_t now = 500;
  } stepping;
  ToneDetector own(stepping, form, points, flags, key, speed, decoder, wordHandler);
  key.CharEnd = true;
  points.BinFreq = 750;
  points.BinY = 865;  // (1000 - 865) / 30 = 4.5, to the even neighbour
  own.bin(4);
  EXPECT_EQ(key.EdgeTime, 501);
  EXPECT_EQ(key.KeyDownTime, 502);
  EXPECT_FALSE(key.CharEnd);
  EXPECT_EQ(key.WaterfallLevel, 4);

  const std::pair<double, int16_t> cases[] = {{-50, 35}, {835, 6}, {500, 17}, {879, 4}};
  for (const auto& [y, level] : cases) {
    key = KeyState{};
    points.BinY = y;
    own.bin(4);
    EXPECT_EQ(key.WaterfallLevel, level) << "y " << y;
  }
}

TEST_F(ToneDetectorTest, AcceptedToneOffEndsTheMarkAndStampsTheEdge) {
  speed.DashMs = 300;
  KeyDownAt750();
  clock.advance(250);
  KeyUpAt750();
  EXPECT_FALSE(key.ToneOn);
  EXPECT_EQ(speed.ElementBuf, "-");
  EXPECT_EQ(key.EdgeTime, 10250);
  EXPECT_EQ(key.WaterfallLevel, 1);
  EXPECT_FALSE(key.CharEnd);
}

TEST_F(ToneDetectorTest, CharacterGapIsTriedOnTheBinThatEndedTheMark) {
  // With no dash estimate the gap test passes at once: the mark is classified and decoded on
  // the same bin (a dash, since every mark is a dash against a zero estimate).
  KeyDownAt750();
  clock.advance(60);
  KeyUpAt750();
  EXPECT_EQ(pane.plainText(), " T ") << "the word handling follows the character end";
  EXPECT_FALSE(key.CharEnd);
  EXPECT_TRUE(speed.ElementBuf.empty());
}

TEST_F(ToneDetectorTest, GlitchRuleComparesWithAFifthOfTheDot) {
  struct Case {
    double dotMs;
    int markMs;
    bool accepted;
  };
  const Case cases[] = {{100, 20, false}, {100, 21, true}, {0, 1, true}, {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("dot " + std::to_string(c.dotMs) + " ms, mark " + std::to_string(c.markMs));
    key = KeyState{};
    speed.ElementBuf.clear();
    speed.DashMs = 300;
    speed.DotMs = c.dotMs;
    KeyDownAt750();
    clock.advance(c.markMs);
    KeyUpAt750();
    EXPECT_EQ(key.ToneOn, !c.accepted);
    EXPECT_EQ(speed.ElementBuf.size(), c.accepted ? 1u : 0u);
  }
}

TEST_F(ToneDetectorTest, LowSpeedFigureReSyncsAtEveryToneOffCandidate) {
  form.CenterF.setValue(1100);  // Freq-Max 1100, Freq-Min 550: passband 725..925
  Bin(4, 800, 500);
  ASSERT_TRUE(key.ToneOn);

  // Two candidates in the tick of the tone-on edge: both re-sync, although both edges are then
  // ignored as glitches.
  for (const char* figure : {"4", "0"}) {
    SCOPED_TRACE(figure);
    form.CWSp.setCaption(figure);
    form.Shape1.setVisible(true);
    form.CenterF.setValue(1100);
    speed.SyncRequest = false;
    speed.DashMs = speed.RefDashMs = 300;
    speed.DotMs = 100;
    Bin(4, 800, 1000);
    EXPECT_TRUE(key.ToneOn);
    EXPECT_TRUE(speed.SyncRequest);
    EXPECT_EQ(speed.DashMs, 0);
    EXPECT_EQ(speed.RefDashMs, 0);
    EXPECT_EQ(speed.DotMs, 0);
    EXPECT_EQ(form.CWSp.caption(), "0");
    EXPECT_FALSE(form.Shape1.visible());
    EXPECT_EQ(form.CenterF.value(), 1000);
    EXPECT_EQ(form.txtFMax.text(), "1000");
  }

  // With the estimate zeroed, any later candidate is accepted.
  form.CenterF.setValue(1100);
  clock.advance(50);
  Bin(4, 800, 1000);
  EXPECT_FALSE(key.ToneOn);
  EXPECT_EQ(form.CenterF.value(), 1000);
}

TEST_F(ToneDetectorTest, NoReSyncWithFreqLockOrAWorkingFigure) {
  struct Case {
    const char* figure;
    bool freqLock;
    bool resync;
  };
  const Case cases[] = {{"5", false, false}, {"4", true, false},   {"4.9", false, true},
                        {"", false, true},   {"abc", false, true}, {"0", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("figure '") + c.figure + "' lock " + std::to_string(c.freqLock));
    key = KeyState{};
    speed.DashMs = 300;
    speed.SyncRequest = false;
    form.Shape1.setVisible(true);
    flags.FreqLock = c.freqLock;
    form.CWSp.setCaption(c.figure);
    KeyDownAt750();
    KeyUpAt750();  // same tick: a glitch, so the decoder does not touch the estimate
    EXPECT_EQ(speed.SyncRequest, c.resync);
    EXPECT_EQ(speed.DashMs == 0, c.resync);
    EXPECT_EQ(form.Shape1.visible(), !c.resync);
  }
}

TEST_F(ToneDetectorTest, ReSyncMovesThePassbandFromTheNextBinOn) {
  form.CWSp.setCaption("0");
  form.CenterF.setValue(2000);  // passband 1400..1600
  Bin(8, 1500, 500);
  ASSERT_TRUE(key.ToneOn);
  clock.advance(100);
  Bin(8, 1500, 1000);  // re-sync to CenterF 1000, then the mark ends
  EXPECT_FALSE(key.ToneOn);
  EXPECT_DOUBLE_EQ(key.PassLow, 1400) << "this bin was judged with the old limits";
  Bin(4, 750, 500);
  EXPECT_TRUE(key.ToneOn);
  EXPECT_DOUBLE_EQ(key.PassLow, 650);
}

TEST_F(ToneDetectorTest, LatchedBinAloneEndsTheMarkAndMovesTheThreshold) {
  // Two passband bins, 700 and 800 Hz, both carrying the tone.
  for (const bool viaAltSetup : {true, false}) {
    SCOPED_TRACE(viaAltSetup ? "Alt Decode Setup" : "narrow lock");
    key = KeyState{};
    flags.LockBin = 0;
    flags.AgcOn = false;
    form.Thresh.setValue(880);
    form.AltSetup.setValue(viaAltSetup ? 1 : 0);
    flags.NarrowLock = !viaAltSetup;
    speed.DashMs = 300;

    Bin(3, 700, 500);
    Bin(4, 800, 500);
    EXPECT_TRUE(key.ToneOn);
    EXPECT_EQ(flags.LockBin, 3) << "the lower bin turns the tone on and is latched";

    flags.AgcOn = true;
    clock.advance(100);
    Bin(3, 700, 500);
    Bin(4, 800, 1000);
    EXPECT_TRUE(key.ToneOn) << "the other bin cannot end the mark";
    Bin(4, 800, 940);
    EXPECT_EQ(form.Thresh.value(), 880) << "nor move the AGC threshold";
    Bin(3, 700, 940);
    EXPECT_EQ(form.Thresh.value(), 970);
    Bin(3, 700, 1000);
    EXPECT_FALSE(key.ToneOn);

    Bin(4, 800, 500);
    EXPECT_TRUE(key.ToneOn) << "any passband bin starts a mark";
    EXPECT_EQ(flags.LockBin, 3);
  }
}

TEST_F(ToneDetectorTest, WithoutLatchingEveryPassbandBinCanEndTheMark) {
  flags.LockBin = 7;  // left over from a narrow lock
  Bin(3, 700, 500);
  EXPECT_EQ(flags.LockBin, 0);
  clock.advance(100);
  Bin(4, 800, 1000);
  EXPECT_FALSE(key.ToneOn);
}

TEST_F(ToneDetectorTest, AgcFollowsThePassbandLevel) {
  flags.AgcOn = true;
  const std::pair<double, int> cases[] = {{800, 880},   {-50, 880},   {900, 930},
                                          {900.5, 930}, {901.5, 932}, {950, 980},
                                          {950.1, 600}, {960, 600},   {1000, 600}};
  for (const auto& [y, thresh] : cases) {
    SCOPED_TRACE("y " + std::to_string(y));
    key = KeyState{};
    form.Thresh.setValue(600);
    Bin(4, 750, y);
    EXPECT_EQ(form.Thresh.value(), thresh);
  }
  form.Thresh.setValue(600);
  Bin(0, 100, 800);
  EXPECT_EQ(form.Thresh.value(), 600) << "outside the passband";
  flags.AgcOn = false;
  Bin(4, 750, 800);
  EXPECT_EQ(form.Thresh.value(), 600);
}

TEST_F(ToneDetectorTest, CharacterGapStartsAtSixTenthsOfADash) {
  speed.DashMs = 300;
  speed.DotMs = 100;  // word gap 300 ms: no separator yet
  speed.ElementBuf = ".-";
  key.EdgeTime = 10000;
  clock.set(10179);
  Bin(0, 100, 1000);
  EXPECT_FALSE(key.CharEnd);
  EXPECT_EQ(speed.ElementBuf, ".-");
  clock.set(10180);
  Bin(0, 100, 1000);
  EXPECT_EQ(pane.plainText(), " A");
  EXPECT_TRUE(speed.ElementBuf.empty());

  // The repeats of the same gap find nothing to decode and leave the request standing.
  Bin(1, 290, 1000);
  EXPECT_TRUE(key.CharEnd);
  EXPECT_EQ(pane.plainText(), " A");
}

TEST_F(ToneDetectorTest, DoesNothingOutsideDecodeMode) {
  flags.CwMode = false;
  flags.LockBin = 5;
  flags.AgcOn = true;
  detector.beginPass();
  Bin(4, 750, 500);
  EXPECT_FALSE(key.ToneOn);
  EXPECT_FALSE(key.PeakFound);
  EXPECT_EQ(flags.LockBin, 5);
  EXPECT_EQ(form.Thresh.value(), 880);
  EXPECT_FALSE(key.CharEnd);
}

TEST_F(ToneDetectorTest, CentreTrackingPutsThePeakInTheMiddle) {
  form.Shape1.setVisible(false);
  const std::pair<float, int> cases[] = {{750, 994}, {2400, 3000}, {0, 0}, {600, 795}};
  for (const auto& [hz, centre] : cases) {
    SCOPED_TRACE("peak at " + std::to_string(hz));
    form.CenterF.setValue(1500);
    Pass({{hz, 700}});
    EXPECT_EQ(form.CenterF.value(), centre);
    EXPECT_FALSE(key.PeakFound);
  }
}

TEST_F(ToneDetectorTest, CentreTrackingTakesTheStrongestBinOfThePass) {
  form.Shape1.setVisible(false);
  Pass({{300, 700}, {600, 500}, {900, 600}, {1200, 500}});
  EXPECT_EQ(key.PeakY, 500);
  EXPECT_EQ(key.PeakFreq, 600) << "a later bin of equal level does not replace the peak";
  EXPECT_EQ(form.CenterF.value(), 795);

  // PeakY starts afresh with every pass.
  Pass({{900, 700}});
  EXPECT_EQ(key.PeakFreq, 900);
  EXPECT_EQ(form.CenterF.value(), 1192);  // 1192.5 to the even neighbour
}

TEST_F(ToneDetectorTest, WeakPeaksAreNeverRecorded) {
  form.Shape1.setVisible(false);
  Pass({{600, 800}, {900, 950}});
  EXPECT_FALSE(key.PeakFound);
  EXPECT_EQ(form.CenterF.value(), 1000);
  Pass({{600, 799.9}});
  EXPECT_EQ(form.CenterF.value(), 795);
}

TEST_F(ToneDetectorTest, FreqLockKeepsThePeakForLater) {
  form.Shape1.setVisible(false);
  flags.FreqLock = true;
  Pass({{750, 700}});
  EXPECT_TRUE(key.PeakFound);
  EXPECT_EQ(form.CenterF.value(), 1000);

  flags.FreqLock = false;
  Pass({{900, 1000}});  // nothing strong in this pass
  EXPECT_EQ(form.CenterF.value(), 994);
  EXPECT_FALSE(key.PeakFound);
}

TEST_F(ToneDetectorTest, SpeedLockOrFilterUseUpThePeakWithoutTuning) {
  for (const bool speedLock : {true, false}) {
    form.Shape1.setVisible(speedLock);
    flags.FilterOn = !speedLock;
    Pass({{750, 700}});
    EXPECT_FALSE(key.PeakFound);
    EXPECT_EQ(form.CenterF.value(), 1000);
  }
}

TEST_F(ToneDetectorTest, CentreTrackingRunsOutsideDecodeModeToo) {
  form.Shape1.setVisible(false);
  flags.CwMode = false;
  key.PeakFound = true;
  key.PeakFreq = 750;
  detector.endPass();
  EXPECT_EQ(form.CenterF.value(), 994);
}

// ---- A keyed tone through the whole chain ----------------------------------------------------

// Key-down intervals [start, end) in ms for `text`, sent with perfect timing at `dotMs`.
std::vector<std::pair<int, int>> Keying(const MorseTable& table, const std::string& text,
                                        int dotMs) {
  std::vector<std::pair<int, int>> marks;
  int t = 0;
  for (const char c : text) {
    if (c == ' ') {
      t += 4 * dotMs;  // with the character gap before it: seven dots
      continue;
    }
    std::string code;
    for (size_t i = 0; i < table.MorseChar.size(); ++i)
      if (table.MorseChar[i] == std::string(1, c)) code = table.MorseCode[i];
    for (const char element : code) {
      const int length = element == '.' ? dotMs : 3 * dotMs;
      marks.emplace_back(t, t + length);
      t += length + dotMs;
    }
    t += 2 * dotMs;  // character gap: three dots
  }
  return marks;
}

TEST_F(ToneDetectorTest, DecodesAKeyedToneFromTheSpectrum) {
  // 48000 Hz and 256 samples, as decode mode sets them: bins of 187.5 Hz, a block every
  // 5.33 ms. The tone sits in bin 4 (750 Hz), 50 dB above the noise.
  spectrum.SampleRate = 48000;
  spectrum.FftSize = 256;
  levels.DbPerDiv = 5;
  TraceScaler scaler(spectrum, levels, form, points);
  scaler.setBinListener(&detector);
  form.Shape1.setVisible(false);
  form.CWSp.setCaption("0");
  form.VScroll2.setValue(50);  // word gap of five dots: letters of a word stay together

  const auto marks = Keying(table, "PARIS PARIS PARIS", 60);  // 20 wpm
  const int64_t endMs = marks.back().second + 2000;
  size_t next = 0;
  for (int64_t block = 0;; ++block) {
    const int64_t ms = block * 256 * 1000 / 48000;
    if (ms > endMs) break;
    clock.set(10000 + ms);
    while (next < marks.size() && marks[next].second <= ms) ++next;
    const bool keyDown = next < marks.size() && marks[next].first <= ms;
    spectrum.Trace1.fill(-20);
    spectrum.Trace1[4] = keyDown ? 30 : -20;
    scaler.ScaleTraces(128);
  }

  // The first word goes to learning the speed; once the estimate has settled the text is clean.
  const std::string text = pane.plainText();
  const std::string tail = " PARIS PARIS ";
  ASSERT_GE(text.size(), tail.size()) << text;
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  EXPECT_EQ(form.CenterF.value(), 994) << "the display centred on the 750 Hz tone";
}

}  // namespace
}  // namespace sv
