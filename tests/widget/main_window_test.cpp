// The real main window wired to the real logic, offscreen, with a scripted sound card.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <memory>

#include "window_rig.h"

namespace sv::ui {

// Runs the main window against a scripted sound card that records device calls and accepts blocks
// of samples. The tests check start-up, freezing, both ways of closing and the drawn trace. Most
// call ProcessPass() or ProcessLoop() by hand, so that each step happens at a known point; the
// last lets the timer and the event loop do it. Closing takes two stages: a request comes first,
// and the processing loop then unloads the window.
class MainWindowTest : public QObject, public WindowRig {
  Q_OBJECT

 private:
  void deliverTone(double hz, int count) {
    std::vector<int16_t> block(static_cast<size_t>(count));
    // The amplitude of 16000 is about half of the 16-bit range. The divisor must match the 48000
    // Hz the window opens with, or the tone would show at another frequency.
    for (int i = 0; i < count; ++i)
      block[static_cast<size_t>(i)] =
          static_cast<int16_t>(16000 * std::sin(2 * M_PI * hz * i / 48000.0));
    QVERIFY(wave->deliver(block));
  }

 private slots:
  void init() { openWindow(); }
  void cleanup() { closeWindow(); }

  void startsAnalysingInTheFixedStartUpState() {
    QVERIFY(window->isVisible());
    // The button names what a click would do, so "Freeze" means that capture is running.
    QCOMPARE(caption("CmdSwitch"), QStringLiteral("Freeze"));
    QCOMPARE(find<QLabel>("Label9_0")->text(), QStringLiteral("0"));
    QCOMPARE(find<QLabel>("Label9_5")->text(), QStringLiteral("1500"));
    QCOMPARE(find<QLabel>("Label9_10")->text(), QStringLiteral("3000"));
    QCOMPARE(find<QLabel>("lbldBdiv")->text(), QStringLiteral("10 dB/div"));
    QCOMPARE(find<QLabel>("lblAV")->text(), QStringLiteral("Av 10"));
    // Device 0 (the first card), 48000 Hz, 4096 samples in an 8192-byte buffer.
    const std::vector<WaveCall>& calls = wave->calls();
    // Looked up by name, so the checks do not depend on what else start-up calls before it.
    const auto open = std::find_if(calls.begin(), calls.end(),
                                   [](const WaveCall& call) { return call.name == "open"; });
    QVERIFY(open != calls.end());
    QCOMPARE(open->args.at(0), int64_t{0});
    QCOMPARE(open->args.at(1), int64_t{48000});
    const auto add = std::find_if(calls.begin(), calls.end(),
                                  [](const WaveCall& call) { return call.name == "addBuffer"; });
    QVERIFY(add != calls.end());
    QCOMPARE(add->args.at(0), int64_t{8192});
    QVERIFY(wave->bufferQueued());
    // Setup panel closed: only the left column shows.
    QVERIFY(!find<QWidget>("cboSRate")->isVisibleTo(window.get()) ||
            find<QWidget>("cboSRate")->x() >= window->width());
    QVERIFY(!find<QWidget>("RichTextBox1")->isVisible());
  }

  void freezeThenStartReopensTheDevice() {
    // Drops the calls made at start-up, so that the next takeCalls() holds just those the click
    // caused.
    takeCalls();
    click("CmdSwitch");
    QCOMPARE(caption("CmdSwitch"), QStringLiteral("Start"));
    // The order counts: reset makes the device give up its buffer, which has to happen before the
    // header is unprepared and the device closed.
    QCOMPARE(takeCalls(), (std::vector<std::string>{"reset", "stop", "unprepareHeader", "close"}));
    click("CmdSwitch");
    QCOMPARE(caption("CmdSwitch"), QStringLiteral("Freeze"));
    QCOMPARE(takeCalls(),
             (std::vector<std::string>{"open", "prepareHeader", "start", "addBuffer"}));
  }

  void closeWhileFrozenMakesNoDeviceCall() {
    // Freezing has already closed the device, so closing the window must not release it a second
    // time.
    click("CmdSwitch");
    takeCalls();
    click("Command1");
    QVERIFY(window->logic().QuitRequested);
    // With the quit request set, a pass returns false, which is what ends the loop.
    QVERIFY(!window->logic().ProcessPass());
    window->logic().ProcessLoop();
    QVERIFY(window->logic().unloaded());
    QVERIFY(!window->isVisible());
    QVERIFY(takeCalls().empty());
  }

  void closeBoxStopsCaptureIsCancelledAndTheLoopThenCloses() {
    takeCalls();
    // close() returns false when the close event is ignored. Capture stops at once, but the window
    // stays up until the loop has unloaded it.
    QVERIFY(!window->close());  // cancelled
    QVERIFY(window->isVisible());
    QCOMPARE(takeCalls(), (std::vector<std::string>{"reset", "stop", "unprepareHeader", "close"}));
    window->logic().ProcessLoop();  // leaves at its first pass
    QVERIFY(window->logic().unloaded());
    QVERIFY(!window->isVisible());
  }

  void stayOnTopFollowsTheCheckBox() {
    auto* box = find<QCheckBox>("Check1");
    // Aims at the left end, where the check mark sits; the middle of a wide box can lie beyond its
    // caption, where a click has no effect.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    // QWidget::setWindowFlags() hides the window, so a change of this flag has to leave it shown
    // again.
    QVERIFY(window->isVisible());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QVERIFY(!(window->windowFlags() & Qt::WindowStaysOnTopHint));
  }

  void aToneIsDrawnAtItsFrequency() {
    deliverTone(1000, 4096);
    QVERIFY(window->logic().ProcessPass());
    const QImage image = find<QtCanvas>("Picture1")->image();
    // Highest green point of the trace.
    int bestX = -1, bestY = image.height();
    // Rows run from the top down, so the first match is the highest point, and setting bestX ends
    // the outer loop too.
    for (int y = 0; y < image.height() && bestX < 0; ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == QColor(16, 255, 16)) {
          bestX = x;
          bestY = y;
          break;
        }
    QVERIFY(bestX >= 0);
    // Plot x of 1000 Hz on 0..3000 Hz is 333; the box spans -100..1100.
    const double expected = (1000.0 / 3000 * 1000 + 100) * image.width() / 1200;
    // One division is 100 plot units, here 300 Hz. The peak is expected at 433/1200 of the width
    // and may be off by less than that.
    const double division = 100.0 * image.width() / 1200;
    QVERIFY2(std::abs(bestX - expected) < division,
             qPrintable(QStringLiteral("peak at %1 px, expected %2").arg(bestX).arg(expected)));
    // Image rows count downwards, so a strong tone has a small y.
    QVERIFY(bestY < image.height() / 2);
  }

  void theLoopProcessesBlocksUntilClose() {
    // Lets Timer1 start the loop; the test makes no ProcessLoop() call itself.
    window->logic().LoopPending = true;
    window->logic().form.Timer1.setEnabled(true);
    int blocksBefore = 0;
    QTimer::singleShot(50, window.get(), [&] {
      // This is a number of device calls, read before the tone is delivered.
      blocksBefore = static_cast<int>(wave->calls().size());
      deliverTone(700, 4096);
      // The close is put off by another 50 ms to give the loop time to take the block first.
      QTimer::singleShot(50, window.get(), [this] { click("Command1"); });
    });
    // Waiting here runs the event loop, without which neither timer would fire.
    QTRY_VERIFY_WITH_TIMEOUT(window->logic().unloaded(), 5000);
    QVERIFY(static_cast<int>(wave->calls().size()) > blocksBefore);  // the block was handed back
  }
};

}  // namespace sv::ui

QTEST_MAIN(sv::ui::MainWindowTest)
#include "main_window_test.moc"
