// The Skimmer window: the band's waterfall with each station's call written at its pitch, the
// station list, and the full text of the station selected. It shows what the logic's skimmer
// mode holds and asks it for nothing but "Clear"; a double click on a station tunes the main
// window's robust decoder to it. It opens and closes with the "Skimmer" box.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

#include "app/skimmer_mode.h"
#include "core/main_form.h"

class QTableWidget;
class QPlainTextEdit;

namespace sv::ui {

class SkimmerWaterfall;

class SkimmerWindow : public QWidget {
 public:
  SkimmerWindow(SkimmerMode& mode, MainForm& form, std::function<void(double hz)> tune);

  // The list's columns.
  enum Column { kPitch, kCall, kWpm, kSnr, kHeard, kWords, kColumns };

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void followBox();
  void refresh();
  void fillList();
  void showSelected();
  void keepPlace();

  SkimmerMode& mode_;
  MainForm& form_;
  std::function<void(double)> tune_;
  SkimmerWaterfall* waterfall_;
  QTableWidget* list_;
  QPlainTextEdit* text_;
  QTimer timer_;
  bool placed_ = false;
};

}  // namespace sv::ui
