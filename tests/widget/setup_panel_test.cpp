// The setup panel of the real window: device, rate and size boxes, and the trace 2 memory.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "window_rig.h"

namespace sv::ui {

// Works the setup panel as a user would and checks the result in captions, in the logic's fields
// and in the calls that reach the scripted sound card. The capture tests empty the call record
// before an action and then read calls by position, so the expected index depends on whether the
// device was open at that moment. The trace tests follow the buttons for trace 2 as far as the
// pixels on the plot.
class SetupPanelTest : public QObject, public WindowRig {
  Q_OBJECT

 private:
  QComboBox* combo(const char* name) { return find<QComboBox>(name); }
  void pick(const char* name, const QString& entry) {
    QComboBox* box = combo(name);
    const int index = box->findText(entry);
    // Leaves before an index of -1, which findText() returns for an unknown entry, could clear the
    // selection.
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    // setCurrentIndex() alone does not emit activated(), so the signal is sent by hand.
    emit box->activated(index);  // as when the user picks the entry from the list
  }

 private slots:
  void init() { openWindow(); }
  void cleanup() { closeWindow(); }

  void setupCommandWidensTheWindowAndShowsTheDevice() {
    const QSize small = window->size();
    menu(QStringLiteral("Setup"));
    QVERIFY(window->width() > small.width() && window->height() > small.height());
    QVERIFY(menuCaptions().contains(QStringLiteral("Close Setup")));
    QCOMPARE(combo("Combo1")->currentText(), QStringLiteral("Card A"));
    // The default device takes entry 0, ahead of the cards, so the entry numbers run one above the
    // device numbers.
    QCOMPARE(combo("Combo1")->count(), 3);
    QCOMPARE(combo("Combo1")->itemText(0), QStringLiteral("Default input device"));
    QCOMPARE(combo("cboBins")->count(), 9);
    QCOMPARE(combo("cboBins")->currentText(), QStringLiteral("4096"));
    menu(QStringLiteral("Close Setup"));
    // Closing the panel must restore both dimensions exactly.
    QCOMPARE(window->size(), small);
    QVERIFY(menuCaptions().contains(QStringLiteral("Setup")));
  }

  // The right-hand column ends at the window's edge; a desktop font wider than the one the form
  // was laid out for must not cut its captions off ("Alt Decode Setup", "Log decoded text").
  void checkBoxCaptionsEndInsideTheWindow() {
    menu(QStringLiteral("Setup"));
    QWidget* client = window->centralWidget();
    int checked = 0;
    for (QCheckBox* box : client->findChildren<QCheckBox*>()) {
      if (!box->isVisible()) continue;
      // Counted so that the test cannot pass merely because no box was visible.
      ++checked;
      // sizeHint() is the width the caption needs in the current font, whatever width the layout
      // gave the box. A box at x 400 that needs 120 px calls for a client at least 520 px wide.
      QVERIFY2(box->x() + box->sizeHint().width() <= client->width(),
               qPrintable(
                   QStringLiteral("%1 is cut off: it needs %2 px from x %3 in a client %4 px wide")
                       .arg(box->text())
                       .arg(box->sizeHint().width())
                       .arg(box->x())
                       .arg(client->width())));
    }
    QVERIFY(checked > 0);
  }

  void pickingADeviceSizeAndRateReopensCapture() {
    menu(QStringLiteral("Setup"));
    takeCalls();
    pick("Combo1", QStringLiteral("Default input device"));
    // Capture was running, so calls 0 to 3 release the device and the new open is call 4.
    QCOMPARE(wave->calls().at(4).name, std::string("open"));
    // Entry 0 opens device -1, the system's default input.
    QCOMPARE(wave->calls().at(4).args.at(0), int64_t{-1});
    takeCalls();
    pick("cboBins", QStringLiteral("16384"));
    QCOMPARE(window->logic().spectrum.FftSize, 16384.0);
    // 16384 samples of two bytes each make 32768 bytes, and queuing that buffer is the last step
    // of reopening.
    QCOMPARE(wave->calls().back().args.at(0), int64_t{32768});  // addBuffer
    // Emptied again, or index 4 below would still point into the calls of an earlier change.
    takeCalls();
    pick("cboSRate", QStringLiteral("22050"));
    QCOMPARE(window->logic().spectrum.SampleRate, 22050);
    QCOMPARE(wave->calls().at(4).args.at(1), int64_t{22050});
  }

  void samplesBoxRefusesTypingAndRateBoxTakesIt() {
    menu(QStringLiteral("Setup"));
    // The line edit is there but read-only, so a size can come only from the list.
    QVERIFY(combo("cboBins")->lineEdit()->isReadOnly());
    QVERIFY(!combo("cboSRate")->lineEdit()->isReadOnly());
    QLineEdit* rate = combo("cboSRate")->lineEdit();
    // With the old rate selected, the first key replaces it instead of adding to it.
    rate->selectAll();
    QTest::keyClicks(rate, QStringLiteral("8000"));
    // The logic's copy follows the keys, with no entry picked from the list.
    QCOMPARE(window->logic().form.cboSRate.text(), std::string("8000"));
    click("CmdSwitch");  // Freeze
    takeCalls();
    click("CmdSwitch");  // Start opens at the typed rate
    // Freeze has already closed the device, so open is call 0 here, not call 4.
    QCOMPARE(wave->calls().at(0).args.at(1), int64_t{8000});
  }

  void traceMemoryButtonsToggleTheirCaptions() {
    menu(QStringLiteral("Setup"));
    // The strings are compared exactly: the start-up caption has no blank before the minus sign,
    // while the one set after two clicks has.
    QCOMPARE(caption("cmdTracemath"), QStringLiteral("Trace 1- Trace 2 ON"));
    click("cmdTracemath");
    QCOMPARE(caption("cmdTracemath"), QStringLiteral("Trace 1 - Trace 2 OFF"));
    click("cmdTracemath");
    QCOMPARE(caption("cmdTracemath"), QStringLiteral("Trace 1 - Trace 2 ON"));
    click("cmdDisplaytrace");
    QCOMPARE(caption("cmdDisplaytrace"), QStringLiteral("Trace 2 OFF"));
    // The caption offers the next action, so it reads "Trace 2 OFF" while the trace is showing.
    QVERIFY(window->logic().spectrum.ShowTrace2);
    click("cmdDisplaytrace");
    QCOMPARE(caption("cmdDisplaytrace"), QStringLiteral("Display Trace 2"));
    QCOMPARE(caption("cmdStore"), QStringLiteral("Store Trace 2"));
  }

  void storedTraceIsDrawnInOrange() {
    // Storing comes first, since trace 2 needs something to display.
    click("cmdStore");
    click("cmdDisplaytrace");
    window->logic().form.scrT2Offset.setValue(20);  // moves trace 2 below the live trace
    // No ProcessPass() is called in this test, so the buttons and the offset have to get the trace
    // drawn themselves.
    const QImage image = find<QtCanvas>("Picture1")->image();
    bool orange = false;
    // Both loops stop at the first pixel of exactly this colour.
    for (int y = 0; y < image.height() && !orange; ++y)
      for (int x = 0; x < image.width() && !orange; ++x)
        orange = image.pixelColor(x, y) == QColor(255, 128, 16);
    QVERIFY(orange);
  }
};

}  // namespace sv::ui

QTEST_MAIN(sv::ui::SetupPanelTest)
#include "setup_panel_test.moc"
