#include "core/main_form.h"

namespace sv {

namespace {
// Left edges of the eleven frequency labels under the plot.
constexpr std::array<double, 11> kLabel9X = {360,  690,  1020, 1350, 1680, 2010,
                                             2340, 2670, 3030, 3345, 3675};
}  // namespace

MainForm::MainForm() {
  for (size_t i = 0; i < Label9.size(); ++i) {
    Label9[i].setCaption("Label9");
    Label9[i].setRect({kLabel9X[i], 3760, 300, 375});
  }
}

}  // namespace sv
