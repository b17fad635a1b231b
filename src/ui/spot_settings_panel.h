// The Skimmer window's spot panel: the rig, the spot server, the spot log, each box a view of
// its control in the SpotForm model, placed at the model's rectangle. The panel keeps no state;
// the spot service reacts to the model's changes.
#pragma once

#include <QWidget>

#include "core/spot_form.h"

namespace sv::ui {

class SpotSettingsPanel : public QWidget {
 public:
  SpotSettingsPanel(SpotForm& form, QWidget* parent = nullptr);
  QSize sizeHint() const override;
};

}  // namespace sv::ui
