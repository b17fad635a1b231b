// The Skimmer window's spot panel: the rig that gives the dial frequency, the spot server, the
// spot log. Its values are kept in the settings file from line 38 on.
#pragma once

#include "core/controls.h"

namespace sv {

// Entries of the "Rig" box, by list index.
enum class RigKind { None = 0, Rigctld = 1, Model = 2 };
// Entries of the "Dialect" box, by list index.
enum class DialectEntry { Cluster = 0, Aggregator = 1 };

constexpr double kSpotPanelWidth = 5700, kSpotPanelHeight = 3360;

struct SpotForm {
  SpotForm();

  Label lblRig{"Rig", {120, 120, 900, 255}};
  ComboBox cboRig{{"None", "rigctld", "Rig model"}, "None", false, {1080, 90, 1500, 315}};
  Label lblRigHost{"rigctld at", {2700, 120, 900, 255}};
  TextBox txtRigHost{"localhost:4532", {3660, 90, 1920, 285}};

  Label lblRigModel{"Model", {120, 510, 900, 255}};
  TextBox txtRigModel{"", {1080, 480, 700, 285}};
  Label lblRigDevice{"Device", {1900, 510, 700, 255}};
  TextBox txtRigDevice{"/dev/ttyUSB0", {2620, 480, 1500, 285}};
  Label lblRigSpeed{"Speed", {4240, 510, 600, 255}};
  TextBox txtRigSpeed{"9600", {4860, 480, 720, 285}};

  Label lblCwPitch{"CW pitch Hz", {120, 900, 900, 255}};
  TextBox txtCwPitch{"600", {1080, 870, 700, 285}};
  Label lblDialKhz{"Dial kHz", {1900, 900, 700, 255}};
  TextBox txtDialKhz{"", {2620, 870, 1500, 285}};
  Label lblDialMode{"Mode", {4240, 900, 600, 255}};
  ComboBox cboDialMode{{"CW", "CWR", "USB", "LSB"}, "CW", false, {4860, 870, 720, 315}};

  CheckBox chkSpotServer{"Spot server", 0, {120, 1320, 1300, 255}};
  Label lblSpotPort{"Port", {1500, 1320, 500, 255}};
  TextBox txtSpotPort{"7300", {2020, 1290, 800, 285}};
  CheckBox chkAllowOthers{"Allow other computers", 0, {2980, 1320, 2600, 255}};

  Label lblDialect{"Dialect", {120, 1710, 900, 255}};
  ComboBox cboDialect{
      {"DX cluster", "RBN Aggregator"}, "DX cluster", false, {1080, 1680, 1740, 315}};
  Label lblOwnCall{"Own call", {2980, 1710, 900, 255}};
  TextBox txtOwnCall{"", {3900, 1680, 1680, 285}};

  CheckBox chkLogSpots{"Log spots", 0, {120, 2130, 1300, 255}};
  Label lblRespot{"Re-spot after minutes", {1500, 2130, 2000, 255}};
  TextBox txtRespotMinutes{"10", {3560, 2100, 700, 285}};

  // The rig's and the server's state, or what is wrong with a box.
  Label lblSpotStatus{"", {120, 2550, 5460, 600}};
};

}  // namespace sv
