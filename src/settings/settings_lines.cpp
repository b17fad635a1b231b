#include "settings/settings_lines.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "core/code_page.h"
#include "core/numbers.h"

namespace sv {

namespace {

// ---- The five kinds of value ----------------------------------------------------------------

// Integers and positions: " 10 ", "-20 ", " 9.75 ".
std::string NumberForm(double value) {
  return FileNumberText(static_cast<float>(value));
}

// An integer field: its leading number (0 when there is none) rounded into 16 bits; nullopt when
// it does not fit, which leaves the control alone.
std::optional<int16_t> IntegerField(std::string_view field) {
  return RoundToInt16(ParseLeadingNumber(field).value_or(0.0));
}

// A position field as the single-precision value the window takes; nullopt when the field holds
// no number or one no single-precision value can hold.
std::optional<float> PositionField(std::string_view field) {
  const std::optional<double> number = ParseLeadingNumber(field);
  if (!number || !(std::fabs(*number) <= std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(*number);
}

std::string TruthForm(bool value) {
  return value ? "True" : "False";
}
std::string MarkerForm(bool value) {
  return value ? "TRUE" : "FALSE";
}

bool UpperCaseIsTrue(std::string_view field) {
  constexpr std::string_view kTrue = "TRUE";
  if (field.size() != kTrue.size()) return false;
  for (size_t i = 0; i < field.size(); ++i) {
    const char c = field[i] >= 'a' && field[i] <= 'z' ? static_cast<char>(field[i] - 32) : field[i];
    if (c != kTrue[i]) return false;
  }
  return true;
}

// ---- Lines of one control each --------------------------------------------------------------

// A scroll bar or check box value, as an integer.
template <auto control>
constexpr SettingsLine Integer() {
  return {[](const SettingsTarget& t) { return NumberForm((t.form.*control).value()); },
          [](SettingsTarget& t, std::string_view field) {
            if (const auto value = IntegerField(field)) (t.form.*control).setValue(*value);
          }};
}

// A text box or combo box text, unchanged but for its code page; setting a combo box's text runs
// no selection handling.
template <auto control>
constexpr SettingsLine Text() {
  return {[](const SettingsTarget& t) { return Utf8ToFileText((t.form.*control).text()); },
          [](SettingsTarget& t, std::string_view field) {
            (t.form.*control).setText(FileTextToUtf8(field));
          }};
}

// An option button: on when the field reads "true" in any case, else off.
template <auto option>
constexpr SettingsLine Truth() {
  return {[](const SettingsTarget& t) { return TruthForm((t.form.*option).value()); },
          [](SettingsTarget& t, std::string_view field) {
            (t.form.*option).setValue(UpperCaseIsTrue(field));
          }};
}

// ---- Lines of their own ---------------------------------------------------------------------

// The window's top is taken only where it lies on the screen's height.
constexpr SettingsLine kWindowTop = {
    [](const SettingsTarget& t) { return NumberForm(t.form.window.rect().y); },
    [](SettingsTarget& t, std::string_view field) {
      const std::optional<float> top = PositionField(field);
      if (top && *top >= 0 && *top <= t.host.screenHeight()) t.form.window.setTop(*top);
    }};

// The window's left is taken whenever it is not negative: a screen may lie right of the first.
constexpr SettingsLine kWindowLeft = {
    [](const SettingsTarget& t) { return NumberForm(t.form.window.rect().x); },
    [](SettingsTarget& t, std::string_view field) {
      const std::optional<float> left = PositionField(field);
      if (left && *left >= 0) t.form.window.setLeft(*left);
    }};

constexpr SettingsLine kDeviceIndex = {
    [](const SettingsTarget& t) { return NumberForm(t.DeviceIndex); },
    [](SettingsTarget& t, std::string_view field) {
      if (const auto value = IntegerField(field)) t.DeviceIndex = *value;
    }};

// Stay on top: only an exact "TRUE" checks the box (and so raises the window); anything else
// leaves it as it is.
constexpr SettingsLine kStayOnTop = {
    [](const SettingsTarget& t) { return MarkerForm(t.form.Check1.value() == 1); },
    [](SettingsTarget& t, std::string_view field) {
      if (field == "TRUE") t.form.Check1.setValue(1);
    }};

// The filter lamp is written for other readers of the file; the filter always starts off.
constexpr SettingsLine kFilterLamp = {
    [](const SettingsTarget& t) { return MarkerForm(t.form.Shape2.visible()); },
    [](SettingsTarget&, std::string_view) {}};

// The frequency lock: only an exact "True" sets it.
constexpr SettingsLine kFreqLock = {[](const SettingsTarget& t) { return TruthForm(t.FreqLock); },
                                    [](SettingsTarget& t, std::string_view field) {
                                      if (field == "True") t.FreqLock = true;
                                    }};

constexpr std::array kStandardLines = {
    Integer<&MainForm::scrdBdiv>(),           // 1 dB per division
    Text<&MainForm::cboSRate>(),              // 2 sample rate
    Text<&MainForm::cboBins>(),               // 3 FFT size
    Integer<&MainForm::scrReflvl>(),          // 4 reference level
    Truth<&MainForm::optNormal>(),            // 5 trace mode Normal
    Truth<&MainForm::optMaxhold>(),           // 6 trace mode Max Hold
    Truth<&MainForm::optAverage>(),           // 7 trace mode Average
    Integer<&MainForm::scrAVG>(),             // 8 averaging count
    Integer<&MainForm::chkOverWrite>(),       // 9 "Overwrite"
    Integer<&MainForm::scrT2Offset>(),        // 10 trace 2 offset
    Text<&MainForm::txtFMax>(),               // 11 highest frequency
    Text<&MainForm::txtFMin>(),               // 12 lowest frequency
    Integer<&MainForm::scrGridBrightness>(),  // 13 grid brightness
    Integer<&MainForm::scrBckBrightness>(),   // 14 background brightness
    Integer<&MainForm::scrUpdateTime>(),      // 15 update time
    Integer<&MainForm::chkSmall>(),           // 16 "Small"
    Integer<&MainForm::chkBW>(),              // 17 "B/W"
    kWindowTop,                               // 18
    kWindowLeft,                              // 19
    kDeviceIndex,                             // 20 input device
    Integer<&MainForm::Thresh>(),             // 21 detector threshold
    Integer<&MainForm::CrossIt>(),            // 22 cross line
    kStayOnTop,                               // 23 "F"
    kFilterLamp,                              // 24
    Integer<&MainForm::CompoundCB>(),         // 25 "Gather"
    Integer<&MainForm::SeperateCB>(),         // 26 "Seperate"
    Integer<&MainForm::SlowCpu>(),            // 27 "Slow CPU"
    Integer<&MainForm::VScroll2>(),           // 28 word space slider
    kFreqLock,                                // 29 frequency lock
};
static_assert(kStandardLines.size() == 29);

// The Skimmer window's place, one coordinate a line; a window too small to use, or one left
// or above the screen, is not taken.
template <double Rect::*coordinate, int least>
constexpr SettingsLine SkimmerPlace() {
  return {[](const SettingsTarget& t) { return NumberForm(t.form.SkimmerPlace.*coordinate); },
          [](SettingsTarget& t, std::string_view field) {
            const std::optional<float> value = PositionField(field);
            if (value && *value >= least) t.form.SkimmerPlace.*coordinate = *value;
          }};
}

// Opt-in additions, one line each, in the order they were added.
constexpr std::array kExtensionLines = {
    Integer<&MainForm::chkLogText>(),    // 30 "Log decoded text"
    Integer<&MainForm::chkPeak>(),       // 31 "Peak"
    Integer<&MainForm::chkRobust>(),     // 32 "Robust decoder"
    Integer<&MainForm::chkSkimmer>(),    // 33 "Skimmer"
    SkimmerPlace<&Rect::x, 0>(),         // 34 the Skimmer window's left,
    SkimmerPlace<&Rect::y, 0>(),         // 35 top,
    SkimmerPlace<&Rect::width, 200>(),   // 36 width
    SkimmerPlace<&Rect::height, 150>(),  // 37 and height
};

}  // namespace

std::span<const SettingsLine> StandardLines() {
  return kStandardLines;
}
std::span<const SettingsLine> ExtensionLines() {
  return kExtensionLines;
}

}  // namespace sv
