#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "ui/control_views.h"
#include "ui/desktop_key_sender.h"
#include "ui/desktop_place.h"
#include "ui/form_fonts.h"
#include "ui/save_actions.h"
#include "ui/twips.h"
#include "windows/font_fallback.h"

namespace sv::ui {

MainWindow::MainWindow(WaveInput& wave, Clock& clock, EventPump& pump)
    : central_(new QWidget(this)) {
  setCentralWidget(central_);
  central_->setFont(FormFont(central_->font()));
  // The canvases exist before the logic, which draws on them; their placement follows the form.
  picture1_ = new QtCanvas(central_);
  picture2_ = new QtCanvas(central_);
  picture3_ = new QtCanvas(central_);
  pane_ = new QtTextPane(central_);
  helpBrowser_ = new QtHelpBrowser();
  keys_ = MakeDesktopKeySender(pane_);
  // A failed write to the log is told after the pass it happened in, not in the middle of it.
  textLog_ = std::make_unique<DecodedTextLog>(".", [this](const std::string& text) {
    QMetaObject::invokeMethod(
        this, [this, text] { message(text, kAppTitle); }, Qt::QueuedConnection);
  });
  loggedPane_ = std::make_unique<LoggedTextPane>(*pane_, *textLog_);
  logic_ =
      std::make_unique<SpecDisplay>(Platform{wave, clock, pump, *picture1_, *picture2_, *picture3_,
                                             *loggedPane_, *this, *this, *helpBrowser_, *keys_});
  form_ = &logic_->form;
  textLog_->follow(form_->chkLogText);
  pane_->onClick = [this] { logic_->wordPick.RichTextBox1_Click(); };
  AuxiliaryWindows& windows = logic_->windows;
  notes_ = std::make_unique<NotesView>(windows.notes);
  cwHelp_ = std::make_unique<CwHelpView>(windows.cwHelp);
  specHelp_ = std::make_unique<SpecHelpView>(windows.specHelp, helpBrowser_);
  skimmer_ = std::make_unique<SkimmerWindow>(logic_->skimmer, *form_, logic_->spotForm,
                                             [this](double hz) { logic_->robust.Tune(hz); });
  buildControls();
  buildMenus();
  InstallSaveActions(*this, *form_, logic_->spectrum, *this, *picture1_, *pane_);
  followWindowModel();
  followActivation();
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
  // Each widget is named after its control, so tests and accessibility tools can find it.
  auto named = [](QWidget* view, const char* name) {
    view->setObjectName(QString::fromLatin1(name));
    return view;
  };
#define SV_VIEW(control, ...) named(MakeView(f.control, c, ##__VA_ARGS__), #control)
  // Frames first, so the controls placed over them stay on top.
  for (Frame* frame :
       {&f.fraSampling, &f.fraTrace, &f.fraTrace2, &f.fraBrightness, &f.fraSpecial, &f.fraSave})
    MakeFrameView(*frame, c);

  picture1_->bind(f.Picture1);
  named(picture1_, "Picture1");
  picture2_->bind(f.Picture2);
  named(picture2_, "Picture2");
  picture3_->bind(f.Picture3);
  picture3_->hide();
  named(MakePanelView(f.Picture4, kFilterBandGrey, c), "Picture4");
  named(MakePanelView(f.Picture5, kFilterBandGrey, c), "Picture5");
  picture2_->raise();

  const QFont labelFont = AxisCaptionFont(font());
  for (size_t i = 0; i < f.Label9.size(); ++i) {
    QWidget* label = MakeView(f.Label9[i], c, Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(labelFont);
    label->setObjectName(QStringLiteral("Label9_%1").arg(i));
  }

  SV_VIEW(lbldBdiv, Qt::AlignRight);
  SV_VIEW(scrdBdiv);
  SV_VIEW(Command1);
  SV_VIEW(CmdSwitch);
  SV_VIEW(Check1);
  SV_VIEW(Command8);
  SV_VIEW(Command9);
  SV_VIEW(Command10);
  SV_VIEW(Command5);
  SV_VIEW(Command11);
  SV_VIEW(Command2);
  SV_VIEW(Command6);
  SV_VIEW(Command4);
  SV_VIEW(Command7);
  SV_VIEW(Command3);
  SV_VIEW(Shape1);
  SV_VIEW(Shape2);
  SV_VIEW(Shape3);
  SV_VIEW(Shape4);
  SV_VIEW(Label13);
  SV_VIEW(CWSp);
  FollowPlacement(f.RichTextBox1, pane_);
  named(pane_, "RichTextBox1");
  SV_VIEW(Label14, Qt::AlignLeft, true);
  SV_VIEW(VScroll2);
  SV_VIEW(lblInputDevice);
  SV_VIEW(Combo1);

  SV_VIEW(lblRate);
  SV_VIEW(cboSRate);
  SV_VIEW(lblSamples);
  SV_VIEW(cboBins);
  SV_VIEW(optNormal);
  SV_VIEW(optMaxhold);
  SV_VIEW(optAverage);
  SV_VIEW(scrAVG);
  SV_VIEW(lblAV);
  SV_VIEW(chkOverWrite);
  SV_VIEW(cmdStore);
  SV_VIEW(cmdDisplaytrace);
  SV_VIEW(cmdTracemath);
  SV_VIEW(lblGrid);
  SV_VIEW(scrGridBrightness);
  SV_VIEW(lblBack);
  SV_VIEW(scrBckBrightness);
  SV_VIEW(chkBW);
  SV_VIEW(chkSmall);
  SV_VIEW(lblReflvl, Qt::AlignRight);
  SV_VIEW(scrReflvl);
  SV_VIEW(Label5, Qt::AlignRight);
  SV_VIEW(lblT2Offset, Qt::AlignRight);
  SV_VIEW(scrT2Offset);
  SV_VIEW(Label2);
  SV_VIEW(txtFMax);
  SV_VIEW(Label3);
  SV_VIEW(txtFMin);
  SV_VIEW(CompoundCB);
  SV_VIEW(SeperateCB);
  SV_VIEW(SlowCpu);
  SV_VIEW(AltSetup);
  SV_VIEW(chkLogText);
  SV_VIEW(chkPeak);
  SV_VIEW(chkRobust);
  SV_VIEW(chkSkimmer);
  SV_VIEW(cmdSavePicture);
  SV_VIEW(cmdSaveSpectrum);
  SV_VIEW(cmdSaveText);
#undef SV_VIEW
}

void MainWindow::buildMenus() {
  MainForm& f = *form_;
  auto addCommand = [this](QMenu* menu, MenuCommand& model) {
    QAction* action = menu ? menu->addAction(QString()) : menuBar()->addAction(QString());
    auto refresh = [&model, action] { action->setText(QString::fromStdString(model.caption())); };
    refresh();
    model.subscribe(refresh);
    connect(action, &QAction::triggered, this, [&model] { model.click(); });
  };
  addCommand(nullptr, f.SS);
  addCommand(nullptr, f.CR);
  addCommand(nullptr, f.DCW);
  addCommand(nullptr, f.NT);
  QMenu* help = menuBar()->addMenu(QString::fromStdString(f.HPz.caption()));
  addCommand(help, f.ABT);
  addCommand(help, f.HP);
  addCommand(help, f.SH);
}

void MainWindow::followWindowModel() {
  WindowModel& w = form_->window;
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  auto refresh = [this, &w] {
    setWindowTitle(QString::fromStdString(w.caption()));
    const QSize outer(ToPixels(w.rect().width), ToPixels(w.rect().height));
    const QSize client(outer.width() - 2 * kBorderPixels,
                       outer.height() - 2 * kBorderPixels - kCaptionPixels);
    const bool grows = client.width() > width() || client.height() > height();
    setFixedSize(client);
    if (w.rect().x != placedX_ || w.rect().y != placedY_) {
      placedX_ = w.rect().x;
      placedY_ = w.rect().y;
      const QRect place(ClientCorner(w.rect()), client);
      setGeometry(QRect(OnDesktop(*this, place), client));
    } else if (grows && isVisible()) {
      keepOnDesktop();  // the setup panel or the decoded text opened below the window
    }
    if (w.visible() && !isVisible()) show();
    if (!w.visible() && isVisible()) hide();
  };
  refresh();
  w.subscribe(refresh);
  // Where the system put the window at start-up, it may run past the edge of the screen.
  WhenPlaced(this, [this] { keepOnDesktop(); });
}

void MainWindow::keepOnDesktop() {
  const QPoint corner = OnDesktop(*this, geometry());
  if (corner != geometry().topLeft()) setGeometry(QRect(corner, size()));
}

void MainWindow::followActivation() {
  // The window is activated again whenever the user comes back to it from one of the program's
  // other windows; other programs and the program's message boxes do not count.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
    if (!focused) return;
    const QWidget* others[] = {notes_.get(), cwHelp_.get(), specHelp_.get(), skimmer_.get()};
    if (focused == windowHandle()) {
      if (otherWindowWasActive_ && shown_ && !logic_->unloaded()) logic_->Activate();
      otherWindowWasActive_ = false;
      return;
    }
    otherWindowWasActive_ =
        std::any_of(std::begin(others), std::end(others),
                    [focused](const QWidget* w) { return w && w->windowHandle() == focused; });
  });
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

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (!isVisible()) return;
  // The user or the window manager moved the window: its model follows, as any control's model
  // follows the user.
  const Rect place = WithClientCorner(form_->window.rect(), geometry().topLeft());
  placedX_ = place.x;
  placedY_ = place.y;
  form_->window.setRect(place);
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
  const QRect place = geometry();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  // Changing the flags hides the window and makes a new native one. Its place is set again: when
  // the settings check the box during the first showing, the window manager would otherwise put
  // the new window's frame where the client area was, a title bar lower.
  setGeometry(place);
  if (wasVisible) show();
}

double MainWindow::screenHeight() const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return s ? s->geometry().height() * kUnitsPerPixel : 0;
}

void MainWindow::message(const std::string& text, const std::string& title) {
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(title), QString::fromStdString(text),
                  QMessageBox::Ok, this);
  box.exec();
}

void MainWindow::plainMessage(const std::string& text, const std::string& title) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text),
                  QMessageBox::Ok, this);
  box.exec();
}

std::optional<FontChoice> MainWindow::chooseFont(const FontChoice& preset) {
  // The dialog starts on the installed font the text is shown in, in the style it is shown in:
  // a preset without a style name opens on the family's first style, which may be oblique.
  std::vector<std::string> installed;
  for (const QString& family : QFontDatabase::families()) installed.push_back(family.toStdString());
  QFont presetFont(QString::fromStdString(FallbackFamily(preset.family, installed)));
  presetFont.setStyleName(QFontInfo(presetFont).styleName());
  if (preset.pointSize > 0) presetFont.setPointSizeF(preset.pointSize);
  // Over the window that asked (the Notes window), not over the main window.
  QWidget* parent = QApplication::activeWindow() ? QApplication::activeWindow() : this;
  bool accepted = false;
  const QFont chosen = QFontDialog::getFont(&accepted, presetFont, parent);
  if (!accepted) return std::nullopt;
  return FontChoice{chosen.family().toStdString(), static_cast<float>(chosen.pointSizeF())};
}

std::optional<std::string> MainWindow::chooseSaveFile(const std::string& title,
                                                      const std::string& suggestedName,
                                                      const std::string& filter) {
  const QString path = QFileDialog::getSaveFileName(this, QString::fromStdString(title),
                                                    QString::fromStdString(suggestedName),
                                                    QString::fromStdString(filter));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

}  // namespace sv::ui
