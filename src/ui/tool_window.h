// The program's windows besides the main window (Notes, CW Help, Spectrum Help): each follows
// its window model. Its controls go into area(), laid out in layout units like the main window's.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <functional>

#include "core/controls.h"
#include "windows/placement.h"
#include "windows/text_area.h"

namespace sv::ui {

class ToolWindow : public QMainWindow {
 public:
  // `onCloseBox` runs when the user closes the window from its close box; the logic then hides
  // it through the model.
  ToolWindow(WindowModel& model, const Placement& placement, std::function<void()> onCloseBox);

  // The window's inner area below its menu bar, sized from the model.
  QWidget* area() const { return area_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void refresh();
  // Shows the window, at the stored place where that chose both coordinates.
  void showPlaced();
  // Once the system has put the shown window on the screen: the stored coordinates applied, and
  // the window moved onto the work area of its screen.
  void placeOnDesktop();
  // The model learns where the window is: where the system or the user put it.
  void reportPlace();

  WindowModel& model_;
  const Placement& placement_;
  std::function<void()> onCloseBox_;
  QWidget* area_;
  QPoint chosenCorner_;  // the client area's corner for the stored place
};

// A multi-line text box that follows its model's text and font. The font shows in the closest
// installed family when the desktop lacks the one named.
QWidget* MakeView(TextArea& model, QWidget* parent);

}  // namespace sv::ui
