// The real main window wired to the real logic, offscreen, with a scripted sound card. The
// processing loop is held back (it would keep the test inside it); tests step its passes.
#pragma once

#include <QAction>
#include <QDir>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "adapters/scripted_wave_input.h"
#include "platform/qt_clock.h"
#include "platform/qt_event_pump.h"
#include "ui/main_window.h"

namespace sv::ui {

class WindowRig {
 protected:
  // Opens the window in a fresh working folder, so no earlier settings file is found.
  void openWindow() {
    folder = std::make_unique<QTemporaryDir>();
    openWindowInSameFolder();
  }
  // Opens the window again in the working folder of the last one: a restart.
  void openWindowInSameFolder() {
    QDir::setCurrent(folder->path());
    wave = std::make_unique<ScriptedWaveInput>(std::vector<std::string>{"Card A", "Card B"},
                                               "Default input device");
    window = std::make_unique<MainWindow>(*wave, clock, pump);
    window->start();
    window->logic().form.Timer1.setEnabled(false);
    window->logic().LoopPending = false;
  }
  void closeWindow() {
    window.reset();
    wave.reset();
  }

  template <typename T>
  T* find(const char* name) {
    T* widget = window->findChild<T*>(QString::fromLatin1(name));
    if (!widget) qFatal("no widget %s", name);
    return widget;
  }
  QString caption(const char* name) { return find<QPushButton>(name)->text(); }
  void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
  void rightClick(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::RightButton); }
  // Triggers the menu bar command with this caption.
  void menu(const QString& caption) {
    for (QAction* action : window->menuBar()->actions()) {
      if (action->text() == caption) {
        action->trigger();
        return;
      }
    }
    qFatal("no menu command %s", qPrintable(caption));
  }
  QStringList menuCaptions() {
    QStringList captions;
    for (QAction* action : window->menuBar()->actions()) captions << action->text();
    return captions;
  }
  std::vector<std::string> takeCalls() {
    std::vector<std::string> names = wave->callNames();
    wave->clearCalls();
    return names;
  }
  bool shown(const char* name) { return find<QWidget>(name)->isVisible(); }

  std::unique_ptr<QTemporaryDir> folder;
  std::unique_ptr<ScriptedWaveInput> wave;
  QtClock clock;
  QtEventPump pump;
  std::unique_ptr<MainWindow> window;
};

}  // namespace sv::ui
