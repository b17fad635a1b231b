// The main window: Qt widgets laid out from the form, following the logic's control models.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <memory>

#include "app/decoded_text_log.h"
#include "app/logged_text_pane.h"
#include "app/spec_display.h"
#include "ui/auxiliary_views.h"
#include "ui/qt_canvas.h"
#include "ui/qt_text_pane.h"
#include "ui/skimmer_window.h"

namespace sv::ui {

class MainWindow : public QMainWindow, private WindowHost, private Dialogs {
 public:
  // The wave input, clock and pump are the platform's; the window makes the rest.
  MainWindow(WaveInput& wave, Clock& clock, EventPump& pump);
  ~MainWindow() override;

  SpecDisplay& logic() { return *logic_; }
  // Runs the load step and shows the window; the first activation and the loop follow.
  void start();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  // WindowHost
  void setTopmost(bool on) override;
  double screenHeight() const override;
  // Dialogs
  void message(const std::string& text, const std::string& title) override;
  void plainMessage(const std::string& text, const std::string& title) override;
  std::optional<FontChoice> chooseFont(const FontChoice& preset) override;
  std::optional<std::string> chooseSaveFile(const std::string& title,
                                            const std::string& suggestedName,
                                            const std::string& filter) override;

  void buildControls();
  void buildMenus();
  void bindTimer(Timer& model, QTimer& timer);
  void followWindowModel();
  // Moves the window onto the work area of its screen where it runs past an edge.
  void keepOnDesktop();
  void followActivation();

  MainForm* form_ = nullptr;
  QWidget* central_;
  QtCanvas* picture1_;
  QtCanvas* picture2_;
  QtCanvas* picture3_;
  QtTextPane* pane_;
  QtHelpBrowser* helpBrowser_;  // owned by specHelp_ once that exists
  std::unique_ptr<KeySender> keys_;
  // The decoders write to the pane through the log, so both go before the logic.
  std::unique_ptr<DecodedTextLog> textLog_;
  std::unique_ptr<LoggedTextPane> loggedPane_;
  std::unique_ptr<SpecDisplay> logic_;
  // The other windows follow models of the logic, so they go before it.
  std::unique_ptr<NotesView> notes_;
  std::unique_ptr<CwHelpView> cwHelp_;
  std::unique_ptr<SpecHelpView> specHelp_;
  std::unique_ptr<SkimmerWindow> skimmer_;
  QTimer timer1_, timer2_;
  bool shown_ = false;
  bool otherWindowWasActive_ = false;
  // The window position the model held when the view last followed or reported it.
  double placedX_ = 0, placedY_ = 0;
};

}  // namespace sv::ui
