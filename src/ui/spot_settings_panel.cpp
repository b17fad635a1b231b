/*
 * Builds the panel by making one view for each listed control of the spot form, all as children of
 * the panel. The constructor does all the work; afterwards the views and the form deal with each
 * other directly, and the panel only reports its size.
 */
#include "ui/spot_settings_panel.h"

#include <utility>

#include "ui/control_views.h"
#include "ui/twips.h"

namespace sv::ui {

SpotSettingsPanel::SpotSettingsPanel(SpotForm& form, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SpotSettingsPanel"));
  // A control shows only if it is named in one of these lists, so one added to the form needs an
  // entry here too.
  for (Label* label : {&form.lblRig, &form.lblRigHost, &form.lblRigModel, &form.lblRigDevice,
                       &form.lblRigSpeed, &form.lblCwPitch, &form.lblDialKhz, &form.lblDialMode,
                       &form.lblSpotPort, &form.lblDialect, &form.lblOwnCall, &form.lblRespot})
    MakeView(*label, this);
  // The boxes carry their model's names, for the tests and for accessibility tools.
  const std::pair<ComboBox*, const char*> lists[] = {{&form.cboRig, "cboRig"},
                                                     {&form.cboDialMode, "cboDialMode"},
                                                     {&form.cboDialect, "cboDialect"}};
  for (const auto& [box, name] : lists) MakeView(*box, this)->setObjectName(name);
  const std::pair<TextBox*, const char*> texts[] = {{&form.txtRigHost, "txtRigHost"},
                                                    {&form.txtRigModel, "txtRigModel"},
                                                    {&form.txtRigDevice, "txtRigDevice"},
                                                    {&form.txtRigSpeed, "txtRigSpeed"},
                                                    {&form.txtCwPitch, "txtCwPitch"},
                                                    {&form.txtDialKhz, "txtDialKhz"},
                                                    {&form.txtSpotPort, "txtSpotPort"},
                                                    {&form.txtOwnCall, "txtOwnCall"},
                                                    {&form.txtRespotMinutes, "txtRespotMinutes"}};
  // Qt's default Tab order follows the order in which widgets are made: lists, then text boxes,
  // then check boxes. Reordering these loops changes the way the keyboard moves through the panel.
  for (const auto& [box, name] : texts) MakeView(*box, this)->setObjectName(name);
  const std::pair<CheckBox*, const char*> checks[] = {{&form.chkSpotServer, "chkSpotServer"},
                                                      {&form.chkAllowOthers, "chkAllowOthers"},
                                                      {&form.chkLogSpots, "chkLogSpots"}};
  for (const auto& [box, name] : checks) MakeView(*box, this)->setObjectName(name);
  // Kept out of the label loop because it has its own alignment and, unlike those labels, an
  // object name.
  MakeView(form.lblSpotStatus, this, Qt::AlignLeft | Qt::AlignTop, true)
      ->setObjectName(QStringLiteral("lblSpotStatus"));
}
// The panel has no Qt layout to work out a size from, so it gives one itself for the window's
// button row. Layout units become pixels at 15 to 1: 7200 units would be 480 pixels.
QSize SpotSettingsPanel::sizeHint() const {
  return {ToPixels(kSpotPanelWidth), ToPixels(kSpotPanelHeight)};
}

}  // namespace sv::ui
