// The main window's controls with their design values and places (layout units of 1/1440 inch).
// This is the window's form: the logic assigns these controls, the Qt view lays them out.
#pragma once

#include <array>

#include "core/controls.h"

namespace sv {

constexpr double kSmallWidth = 5150, kSmallHeight = 5100;   // setup panel closed
constexpr double kLargeWidth = 9925, kLargeHeight = 10335;  // setup panel open
constexpr Color kTrace2Color = 1081599;                     // orange
constexpr Color kTraceGreen = 1113872;
constexpr Color kPaneGrey = 12632256;  // 192, 192, 192
constexpr Color kFilterBandGrey = 8421504;

struct MainForm {
  MainForm();

  WindowModel window{"Sonavista", {0, 0, kSmallWidth, kSmallHeight}, false};

  // Menu bar.
  MenuCommand SS{"Setup"};
  MenuCommand CR{"Hide Scope"};
  MenuCommand DCW{"Decode CW"};
  MenuCommand NT{"Notes"};
  MenuCommand HPz{"Help"};
  MenuCommand ABT{"About"};
  MenuCommand HP{"CW Help"};
  MenuCommand SH{"Spectrum Help"};

  // Plot and what lies over and under it.
  PictureBox Picture1{{105, 150, 4035, 3585}};
  PictureBox Picture2{{210, 210, 3735, 975}, false};    // waterfall strip
  PictureBox Picture3{{10710, -15, 3735, 975}, false};  // never visible copy of the strip
  PictureBox Picture4{{420, 1155, 705, 2265}, false};   // grey bands while the filter is on
  PictureBox Picture5{{3150, 1185, 705, 2250}, false};
  std::array<Label, 11> Label9;

  // Right of the plot.
  Label lbldBdiv{"10 dB/div", {4050, 300, 855, 255}};
  ScrollBar scrdBdiv{10, 2, 10, {4395, 585, 255, 1215}};
  Button Command1{"Close", {4170, 3900, 855, 315}};

  // Below the plot.
  Button CmdSwitch{"Start", {0, 3930, 705, 315}};
  CheckBox Check1{"F", 0, {750, 4005, 375, 195}};

  // Decode buttons and lamps.
  Button Command8{"Lock Freq", {4170, 1845, 855, 270}, false};
  Button Command9{"<", {4170, 2130, 240, 225}, false};
  Button Command10{">", {4710, 2145, 300, 240}, false};
  Lamp Shape3{kRed, {4455, 2130, 225, 195}};
  Button Command5{"Filter", {4170, 2445, 555, 270}, false};
  Lamp Shape2{kRed, {4785, 2475, 225, 195}};
  Button Command11{"AGC", {4185, 2760, 555, 270}, false};
  Lamp Shape4{kRed, {4785, 2805, 225, 195}};
  Button Command2{"Sync", {4170, 3105, 855, 270}, false};
  Button Command6{"Clear", {4170, 3435, 855, 315}, false};
  Button Command4{"Lock Speed", {2055, 3900, 1050, 240}, false};
  Lamp Shape1{kRed, {3165, 3945, 225, 195}};
  Label Label13{"CW Speed", {1215, 4005, 885, 225}, false};
  Label CWSp{"0", {2505, 4170, 480, 180}, false};
  Button Command7{"<", {2070, 4155, 315, 225}, false};
  Button Command3{">", {2790, 4140, 300, 240}};
  Control RichTextBox1{{240, 4395, 4350, 3150}, false};  // the decoded-text pane
  Label Label14{"S p a c e", {90, 4830, 135, 660}, false};
  ScrollBar VScroll2{0, 90, 30, {60, 5565, 180, 1650}, false};
  Label lblInputDevice{"Input Device", {240, 7620, 1500, 240}};
  ComboBox Combo1{{}, "", false, {240, 7860, 4350, 315}};

  // Values that are never shown.
  ScrollBar Thresh{0, 1000, 600, {5115, 1170, 255, 1215}, false};
  ScrollBar CrossIt{0, 1000, 400, {5160, 810, 255, 1215}, false};
  ScrollBar CenterF{3000, 0, 1100, {4980, 405, 255, 1200}, false};
  ScrollBar scrUpdateTime{40, 0, 0, {8940, 8070, 255, 855}, false};

  // Setup panel: sampling.
  Frame fraSampling{"Sampling", {5100, 150, 2895, 1575}};
  Label lblRate{"Rate", {5250, 450, 900, 255}};
  ComboBox cboSRate{
      {"48000", "44100", "22050", "11025", "5512"}, "48000", true, {6300, 420, 1500, 315}};
  Label lblSamples{"Samples", {5250, 1005, 900, 255}};
  ComboBox cboBins{{}, "2048", false, {6300, 975, 1500, 315}};

  // Setup panel: trace.
  Frame fraTrace{"Trace", {5100, 1950, 2895, 2895}};
  OptionGroup traceModes;
  OptionButton optNormal{traceModes, "Normal", true, {5250, 2250, 1500, 255}};
  OptionButton optMaxhold{traceModes, "Max Hold", false, {5250, 2610, 1500, 255}};
  OptionButton optAverage{traceModes, "Average", false, {5250, 2970, 1500, 255}};
  ScrollBar scrAVG{1, 100, 10, {5250, 3420, 1800, 255}};
  Label lblAV{"Av 10", {7140, 3420, 735, 255}};
  CheckBox chkOverWrite{"Overwrite", 0, {5250, 3960, 1500, 255}};

  // Setup panel: trace 2 memory.
  Frame fraTrace2{"Trace 2 Memory", {5100, 5070, 2895, 1935}};
  Button cmdStore{"Store Trace 2", {5250, 5370, 2595, 375}};
  Button cmdDisplaytrace{"Display Trace 2", {5250, 5880, 2595, 375}};
  Button cmdTracemath{"Trace 1- Trace 2 ON", {5250, 6390, 2595, 375}};

  // Setup panel: brightness and special screens.
  Frame fraBrightness{"Brightness", {5100, 7230, 2895, 1335}};
  Label lblGrid{"Grid", {5250, 7560, 600, 255}};
  ScrollBar scrGridBrightness{0, 255, 255, {5910, 7560, 1935, 255}};
  Label lblBack{"Back", {5250, 8040, 600, 255}};
  ScrollBar scrBckBrightness{0, 255, 0, {5910, 8040, 1935, 255}};
  Frame fraSpecial{"Special screens", {5100, 8790, 2895, 735}};
  CheckBox chkBW{"B/W", 0, {5250, 9090, 1000, 255}};
  CheckBox chkSmall{"Small", 0, {6600, 9090, 1000, 255}};

  // Setup panel: levels and frequency range.
  Label lblReflvl{"Ref: 0 dB", {8340, 270, 855, 255}};
  ScrollBar scrReflvl{-60, 60, 0, {8940, 630, 255, 1935}};
  Label Label5{"T2 offset:", {8340, 2910, 855, 255}};
  Label lblT2Offset{"0 dB", {8580, 3150, 615, 255}};
  ScrollBar scrT2Offset{-60, 60, 0, {8940, 3510, 255, 1935}};
  Label Label2{"Freq-Max", {8115, 5670, 675, 255}};
  TextBox txtFMax{"", {8820, 5670, 855, 285}};
  Label Label3{"Freq-Min", {8145, 6090, 495, 255}};
  TextBox txtFMin{"", {8820, 6150, 855, 285}};

  // Setup panel: decoder options.
  CheckBox CompoundCB{"Gather", 1, {8280, 6540, 1275, 240}};
  CheckBox SeperateCB{"Seperate", 0, {8280, 6840, 1275, 240}};
  CheckBox SlowCpu{"Slow CPU", 1, {8280, 7125, 1575, 240}};
  CheckBox AltSetup{"Alt Decode Setup", 0, {8280, 7470, 1680, 195}};

  // Setup panel: opt-in additions, placed where they cover nothing in either mode. Their
  // settings follow line 29 of the settings file.
  CheckBox chkLogText{"Log decoded text", 0, {8280, 7770, 1680, 240}};
  CheckBox chkPeak{"Peak", 0, {8280, 8070, 1680, 240}};
  CheckBox chkRobust{"Robust decoder", 0, {8280, 8370, 1680, 240}};
  CheckBox chkSkimmer{"Skimmer", 0, {8280, 8670, 1680, 240}};
  // Where the Skimmer window was last, in screen pixels; a width of 0 lets the system place it.
  Rect SkimmerPlace;
  Frame fraSave{"Save", {240, 8340, 4350, 735}};
  Button cmdSavePicture{"Picture...", {390, 8640, 1275, 315}};
  Button cmdSaveSpectrum{"Spectrum...", {1770, 8640, 1275, 315}};
  Button cmdSaveText{"Text...", {3150, 8640, 1275, 315}};

  Timer Timer1{true, 1};
  Timer Timer2{false, 1000};
};

}  // namespace sv
