#include "ui/main_window.h"

#include <QCloseEvent>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>

#include "ui/control_views.h"
#include "ui/twips.h"

namespace sv::ui {

namespace {
// The form's window sizes are outer sizes: a fixed single border and a caption bar.
constexpr int kBorderPixels = 4;
constexpr int kCaptionPixels = 23;
}  // namespace

MainWindow::MainWindow(WaveInput& wave, Clock& clock, EventPump& pump)
    : central_(new QWidget(this)) {
  setCentralWidget(central_);
  // The canvases exist before the logic, which draws on them; their placement follows the form.
  picture1_ = new QtCanvas(central_);
  picture2_ = new QtCanvas(central_);
  picture3_ = new QtCanvas(central_);
  pane_ = new QtTextPane(central_);
  logic_ = std::make_unique<SpecDisplay>(Platform{wave, clock, pump, *picture1_, *picture2_,
                                                  *picture3_, *pane_, *this, *this});
  form_ = &logic_->form;
  buildControls();
  buildMenus();
  followWindowModel();
  bindTimer(form_->Timer1, timer1_);
  bindTimer(form_->Timer2, timer2_);
  logic_->onUnloaded = [this] {
    close();
    QCoreApplication::quit();
  };
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls() {
  MainForm& f = *form_;
  QWidget* c = central_;
  // Frames first, so the controls placed over them stay on top.
  for (Frame* frame : {&f.fraSampling, &f.fraTrace, &f.fraTrace2, &f.fraBrightness, &f.fraSpecial})
    MakeFrameView(*frame, c);

  picture1_->bind(f.Picture1);
  picture2_->bind(f.Picture2);
  picture3_->bind(f.Picture3);
  picture3_->setFixedSize(ToPixels(f.Picture3.rect()).size());
  picture3_->hide();
  MakePanelView(f.Picture4, kFilterBandGrey, c);
  MakePanelView(f.Picture5, kFilterBandGrey, c);
  picture2_->raise();

  QFont labelFont = font();
  labelFont.setFamily(QStringLiteral("Monospace"));
  labelFont.setPixelSize(8);
  for (Label& label : f.Label9) MakeView(label, c, Qt::AlignHCenter)->setFont(labelFont);

  MakeView(f.lbldBdiv, c, Qt::AlignRight);
  MakeView(f.scrdBdiv, c);
  MakeView(f.Command1, c);
  MakeView(f.CmdSwitch, c);
  MakeView(f.Check1, c);

  for (Button* b : {&f.Command8, &f.Command9, &f.Command10, &f.Command5, &f.Command11, &f.Command2,
                    &f.Command6, &f.Command4, &f.Command7, &f.Command3})
    MakeView(*b, c);
  for (Lamp* lamp : {&f.Shape1, &f.Shape2, &f.Shape3, &f.Shape4}) MakeView(*lamp, c);
  MakeView(f.Label13, c);
  MakeView(f.CWSp, c);
  FollowPlacement(f.RichTextBox1, pane_);
  MakeView(f.Label14, c)->setWordWrap(true);
  MakeView(f.VScroll2, c);
  MakeView(f.lblInputDevice, c);
  MakeView(f.Combo1, c);

  MakeView(f.lblRate, c);
  MakeView(f.cboSRate, c);
  MakeView(f.lblSamples, c);
  MakeView(f.cboBins, c);
  for (OptionButton* o : {&f.optNormal, &f.optMaxhold, &f.optAverage}) MakeView(*o, c);
  MakeView(f.scrAVG, c);
  MakeView(f.lblAV, c);
  MakeView(f.chkOverWrite, c);
  for (Button* b : {&f.cmdStore, &f.cmdDisplaytrace, &f.cmdTracemath}) MakeView(*b, c);
  MakeView(f.lblGrid, c);
  MakeView(f.scrGridBrightness, c);
  MakeView(f.lblBack, c);
  MakeView(f.scrBckBrightness, c);
  MakeView(f.chkBW, c);
  MakeView(f.chkSmall, c);
  MakeView(f.lblReflvl, c, Qt::AlignRight);
  MakeView(f.scrReflvl, c);
  MakeView(f.Label5, c, Qt::AlignRight);
  MakeView(f.lblT2Offset, c, Qt::AlignRight);
  MakeView(f.scrT2Offset, c);
  MakeView(f.Label2, c);
  MakeView(f.txtFMax, c);
  MakeView(f.Label3, c);
  MakeView(f.txtFMin, c);
  for (CheckBox* box : {&f.CompoundCB, &f.SeperateCB, &f.SlowCpu, &f.AltSetup}) MakeView(*box, c);
}

void MainWindow::buildMenus() {
  MainForm& f = *form_;
  auto addCommand = [this](QMenu* menu, MenuCommand& model, bool available) {
    QAction* action = menu ? menu->addAction(QString()) : menuBar()->addAction(QString());
    auto refresh = [&model, action] { action->setText(QString::fromStdString(model.caption())); };
    refresh();
    model.subscribe(refresh);
    if (available) {
      connect(action, &QAction::triggered, this, [&model] { model.click(); });
    } else {
      action->setEnabled(false);
      action->setToolTip(tr("Not available in this version yet"));
    }
    return action;
  };
  addCommand(nullptr, f.SS, true);
  addCommand(nullptr, f.CR, true);
  addCommand(nullptr, f.DCW, true);
  addCommand(nullptr, f.NT, false);
  QMenu* help = menuBar()->addMenu(QString::fromStdString(f.HPz.caption()));
  addCommand(help, f.ABT, false);
  addCommand(help, f.HP, false);
  addCommand(help, f.SH, false);
}

void MainWindow::followWindowModel() {
  WindowModel& w = form_->window;
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  auto refresh = [this, &w] {
    setWindowTitle(QString::fromStdString(w.caption()));
    const QRect outer = ToPixels(w.rect());
    const QSize client(outer.width() - 2 * kBorderPixels,
                       outer.height() - 2 * kBorderPixels - kCaptionPixels);
    setFixedSize(client);
    if (w.visible() && !isVisible()) show();
    if (!w.visible() && isVisible()) hide();
  };
  refresh();
  w.subscribe(refresh);
}

void MainWindow::bindTimer(Timer& model, QTimer& timer) {
  timer.setInterval(model.intervalMs());
  connect(&timer, &QTimer::timeout, this, [&model] { model.tick(); });
  auto refresh = [&model, &timer] {
    if (model.enabled() && !timer.isActive()) timer.start();
    if (!model.enabled()) timer.stop();
  };
  model.subscribe(refresh);
  refresh();
}

void MainWindow::start() {
  logic_->Load();
  form_->window.setVisible(true);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shown_) {
    shown_ = true;
    logic_->Activate();
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (logic_->unloaded()) {
    event->accept();
    return;
  }
  if (logic_->QueryUnload(UnloadMode::CloseBox)) {
    event->ignore();
    return;
  }
  logic_->Unload();
  event->accept();
}

void MainWindow::setTopmost(bool on) {
  const bool wasVisible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (wasVisible) show();  // changing the flags hides the window
}

double MainWindow::screenHeight() const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return s ? s->geometry().height() * kUnitsPerPixel : 0;
}

void MainWindow::message(const std::string& text, const std::string& title) {
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(title),
                  QString::fromStdString(text), QMessageBox::Ok, this);
  box.exec();
}

std::optional<FontChoice> MainWindow::chooseFont(const FontChoice& preset) {
  bool accepted = false;
  QFont presetFont(QString::fromStdString(preset.family));
  if (preset.pointSize > 0) presetFont.setPointSizeF(preset.pointSize);
  const QFont chosen = QFontDialog::getFont(&accepted, presetFont, this);
  if (!accepted) return std::nullopt;
  return FontChoice{chosen.family().toStdString(), static_cast<float>(chosen.pointSizeF())};
}

}  // namespace sv::ui
