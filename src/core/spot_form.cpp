#include "core/spot_form.h"

namespace sv {

SpotForm::SpotForm() {
  // The boxes of a list start on their first entry, as the settings file expects.
  cboRig.select(0);
  cboDialMode.select(0);
  cboDialect.select(0);
}

}  // namespace sv
