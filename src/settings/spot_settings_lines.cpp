#include "settings/spot_settings_lines.h"

#include <array>
#include <string>

#include "core/code_page.h"
#include "core/numbers.h"
#include "core/spot_form.h"

namespace sv {

namespace {

// A list box's entry by index; an index outside the list leaves the box as it was.
template <auto box>
constexpr SettingsLine Entry() {
  return {[](const SettingsTarget& t) { return FileNumberText(float((t.spots.*box).listIndex())); },
          [](SettingsTarget& t, std::string_view field) {
            if (const auto value = ParseLeadingNumber(field))
              if (const auto index = RoundToInt16(*value)) (t.spots.*box).select(*index);
          }};
}

template <auto box>
constexpr SettingsLine Check() {
  return {[](const SettingsTarget& t) { return FileNumberText(float((t.spots.*box).value())); },
          [](SettingsTarget& t, std::string_view field) {
            if (const auto value = ParseLeadingNumber(field))
              if (const auto checked = RoundToInt16(*value)) (t.spots.*box).setValue(*checked);
          }};
}

// A text as the window's own text lines are written, without the commas, double quotes and
// line ends that would split the file's fields for every later line (no call, host, number or
// serial device name needs them; a quoted field of a damaged file can bring them).
template <auto box>
constexpr SettingsLine Text() {
  return {[](const SettingsTarget& t) {
            std::string text = Utf8ToFileText((t.spots.*box).text());
            std::erase_if(text,
                          [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
            return text;
          },
          [](SettingsTarget& t, std::string_view field) {
            (t.spots.*box).setText(FileTextToUtf8(field));
          }};
}

constexpr std::array kSpotLines = {
    Entry<&SpotForm::cboRig>(),           // 38 "Rig": none, rigctld, rig model
    Text<&SpotForm::txtRigHost>(),        // 39 rigctld's host:port
    Text<&SpotForm::txtRigModel>(),       // 40 Hamlib rig model
    Text<&SpotForm::txtRigDevice>(),      // 41 its serial device
    Text<&SpotForm::txtRigSpeed>(),       // 42 and speed
    Text<&SpotForm::txtCwPitch>(),        // 43 CW pitch where the rig reports none
    Text<&SpotForm::txtDialKhz>(),        // 44 "Dial kHz"
    Entry<&SpotForm::cboDialMode>(),      // 45 its mode
    Check<&SpotForm::chkSpotServer>(),    // 46 "Spot server"
    Text<&SpotForm::txtSpotPort>(),       // 47 its port
    Check<&SpotForm::chkAllowOthers>(),   // 48 "Allow other computers"
    Entry<&SpotForm::cboDialect>(),       // 49 DX cluster or RBN Aggregator
    Text<&SpotForm::txtOwnCall>(),        // 50 "Own call"
    Check<&SpotForm::chkLogSpots>(),      // 51 "Log spots"
    Text<&SpotForm::txtRespotMinutes>(),  // 52 re-spot minutes
};

}  // namespace

std::span<const SettingsLine> SpotLines() {
  return kSpotLines;
}

}  // namespace sv
