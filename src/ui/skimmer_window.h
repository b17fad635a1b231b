// The Skimmer window: the band's waterfall with each station's call written at its pitch, the
// station list, and the full text of the station selected. It shows what the logic's skimmer
// mode holds and asks it for nothing but "Clear"; a double click on a station tunes the main
// window's robust decoder to it. It opens and closes with the "Skimmer" box. Its spot panel
// serves what it hears to loggers, at the rig's RF frequency, while it is open.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/skimmer_mode.h"
#include "app/spot_service.h"
#include "core/main_form.h"
#include "core/spot_form.h"
#include "platform/hamlib_rig.h"
#include "platform/qt_spot_server.h"

class QTableWidget;
class QPlainTextEdit;

namespace sv::ui {

class SkimmerWaterfall;

class SkimmerWindow : public QWidget {
 public:
  SkimmerWindow(SkimmerMode& mode, MainForm& form, SpotForm& spotForm,
                std::function<void(double hz)> tune);
  ~SkimmerWindow() override;

  // The list's columns.
  enum Column { kPitch, kRf, kCall, kWpm, kSnr, kHeard, kWords, kColumns };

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
  void followSpots(bool open);

  SkimmerMode& mode_;
  MainForm& form_;
  SpotForm& spotForm_;
  // The spot service and its adapters, while the window is open.
  std::unique_ptr<HamlibRig> rig_;
  std::unique_ptr<QtSpotServer> server_;
  std::unique_ptr<SpotService> spots_;
  QTimer spotTimer_;
  std::function<void(double)> tune_;
  SkimmerWaterfall* waterfall_;
  QTableWidget* list_;
  QPlainTextEdit* text_;
  QTimer timer_;
  int ticks_ = 0;
  bool listStale_ = false;  // something new since the list was last filled
  bool placed_ = false;
};

}  // namespace sv::ui
