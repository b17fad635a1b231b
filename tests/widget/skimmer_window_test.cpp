// The Skimmer window of the real program: the setup panel's "Skimmer" box opens and closes it,
// it lists the stations of the capture with their calls, shows the text of the one selected, and
// a double click tunes the robust decoder to it.
#include "ui/skimmer_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>

#include "cwscene/scene_render.h"
#include "window_rig.h"

namespace sv::ui {

// Drives the real main window through its widgets while the scripted sound card feeds it rendered
// CW. Each test gets a window of its own from init, ticks the "Skimmer" box on the setup panel,
// and the tests that need stations then push audio through play, one block to one processing pass.
// The list may lag behind the audio, so the tests wait for a call with a QTRY check before they
// read its cells. A check that fails inside a helper returns from that helper only, and the test
// goes on after the call.
class SkimmerWindowTest : public QObject, public WindowRig {
  Q_OBJECT

 private:
  // Found by object name among the top-level widgets, so it is there while still hidden, before
  // the box is ticked. The cast is unchecked and rests on that name alone. Without a match the
  // program aborts, so callers need no null check.
  SkimmerWindow* skimmerWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QStringLiteral("SkimmerWindow")) return static_cast<SkimmerWindow*>(w);
    qFatal("no Skimmer window");
  }
  QTableWidget* list() {
    return skimmerWindow()->findChild<QTableWidget*>(QStringLiteral("SkimmerStations"));
  }
  void checkSkimmerBox() {
    menu(QStringLiteral("Setup"));
    auto* box = find<QCheckBox>("chkSkimmer");
    QTRY_VERIFY2(box->isVisible(), "waited for the setup panel's \"Skimmer\" box");
    QCOMPARE(box->text(), QStringLiteral("Skimmer"));
    // The click goes 5 pixels in from the left edge, where the check mark is, at half the height;
    // the middle of a wide box could miss both mark and label.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QVERIFY(box->isChecked());
  }
  // Plays a rendered passband through the scripted sound card, block after block.
  void play(const std::string& scene, double seconds) {
    const cwscene::Rendering r = cwscene::RenderScene(cwscene::ParseScene(scene).scene);
    const auto block = static_cast<std::size_t>(window->logic().spectrum.FftSize);
    // For 16 s the limit is 768000 samples; a shorter render ends it sooner, so the copy below
    // stays inside r.samples.
    const auto end = std::min(r.samples.size(), static_cast<std::size_t>(seconds * 48000));
    // Whole blocks only, a rest at the end is dropped: with blocks of 4096, 768000 samples make
    // 187 blocks and leave 2048 samples unplayed.
    for (std::size_t at = 0; at + block <= end; at += block) {
      std::vector<int16_t> pcm(block);
      for (std::size_t i = 0; i < block; ++i)
        pcm[i] = static_cast<int16_t>(r.samples[at + i] * 32767);
      // The block has to be delivered before the pass that consumes it, and a pass that finds
      // nothing to process fails the check.
      QVERIFY(wave->deliver(pcm));
      QVERIFY(window->logic().ProcessPass());
    }
  }
  // The row holds only until the list is sorted or filled again, so look it up anew after either.
  // A call not listed gives -1, for which item() returns null: wait for a row >= 0 before using
  // it.
  int rowOf(const QString& call) {
    for (int r = 0; r < list()->rowCount(); ++r)
      if (list()->item(r, SkimmerWindow::kCall)->text() == call) return r;
    return -1;
  }

  // The pitches rise in the order written while the SNRs run 15, 12, 18, so the two sort orders
  // put different stations first: DL1ABC by pitch, G4XYZ by falling SNR. All three go on to 20 s,
  // past the 16 s the tests play.
  const std::string kBand = R"(rate 48000
seed 4
station pitch=700 wpm=25 snr=15 start=0.5 end=20 text="CQ CQ DE DL1ABC DL1ABC K" repeat
station pitch=1500 wpm=30 snr=12 start=1 end=20 text="CQ TEST OK1RR OK1RR TEST" repeat
station pitch=9000 wpm=22 snr=18 start=1 end=20 text="CQ DE G4XYZ G4XYZ K" repeat
)";

 private slots:
  void init() { openWindow(); }
  void cleanup() { closeWindow(); }

  void theBoxOpensTheWindowAndClosingItUnchecksTheBox() {
    QVERIFY(!skimmerWindow()->isVisible());
    checkSkimmerBox();
    QTRY_VERIFY2(skimmerWindow()->isVisible(), "waited for the Skimmer window to open");
    skimmerWindow()->close();
    QVERIFY(!skimmerWindow()->isVisible());
    // Checked without a wait: closing has to uncheck the box before close() returns.
    QVERIFY(!find<QCheckBox>("chkSkimmer")->isChecked());
    QVERIFY(window->logic().form.SkimmerPlace.width > 0);
  }

  void listsTheStationsOfTheCaptureAndShowsTheSelectedOnesText() {
    checkSkimmerBox();
    play(kBand, 16);
    QTRY_VERIFY2(rowOf(QStringLiteral("DL1ABC")) >= 0 && rowOf(QStringLiteral("OK1RR")) >= 0 &&
                     rowOf(QStringLiteral("G4XYZ")) >= 0,
                 "waited for the three calls in the list");
    // Exactly three: a false call or a station listed twice fails here.
    QCOMPARE(list()->rowCount(), 3);
    // Sorted by pitch; by SNR on a click of its header.
    QCOMPARE(list()->item(0, SkimmerWindow::kCall)->text(), QStringLiteral("DL1ABC"));
    QCOMPARE(list()->item(2, SkimmerWindow::kCall)->text(), QStringLiteral("G4XYZ"));
    list()->sortByColumn(SkimmerWindow::kSnr, Qt::DescendingOrder);
    QCOMPARE(list()->item(0, SkimmerWindow::kCall)->text(), QStringLiteral("G4XYZ"));
    // Looked up after the sort, which moved the rows.
    list()->selectRow(rowOf(QStringLiteral("OK1RR")));
    auto* text = skimmerWindow()->findChild<QPlainTextEdit*>(QStringLiteral("SkimmerText"));
    QVERIFY2(text->toPlainText().contains(QStringLiteral("CQ TEST OK1RR OK1RR TEST")),
             qPrintable(text->toPlainText()));
    // The picture for the manual.
    if (const QByteArray dir = qgetenv("SV_SCREENSHOT_DIR"); !dir.isEmpty()) {
      skimmerWindow()->resize(1000, 620);
      // Lets the new size reach the layout before the grab.
      QTest::qWait(300);
      skimmerWindow()->grab().save(QString::fromUtf8(dir) + QStringLiteral("/skimmer_window.png"));
    }
    // "Clear" forgets them.
    QTest::mouseClick(skimmerWindow()->findChild<QPushButton*>(QStringLiteral("SkimmerClear")),
                      Qt::LeftButton);
    // No wait here either: the click itself has to empty the list.
    QCOMPARE(list()->rowCount(), 0);
  }

  void aDoubleClickTunesTheRobustDecoderToTheStation() {
    menu(QStringLiteral("Decode CW"));
    menu(QStringLiteral("Setup"));
    auto* robust = find<QCheckBox>("chkRobust");
    QTRY_VERIFY(robust->isVisible());
    QTest::mouseClick(robust, Qt::LeftButton, {}, QPoint(5, robust->height() / 2));
    // checkSkimmerBox picks "Setup" itself, so the panel is closed first and the helper starts
    // from the same state as in the other tests.
    menu(QStringLiteral("Close Setup"));
    checkSkimmerBox();
    // Read after the switch to decoding, so that the scene is rendered at the rate the window now
    // runs at. A tone rendered at twice that rate would be heard at half its pitch.
    const int rate = static_cast<int>(window->logic().spectrum.SampleRate);
    play("rate " + std::to_string(rate) +
             "\nseed 6\nstation pitch=650 wpm=25 snr=15 start=0.5 end=20 text=\"CQ DE DL1ABC "
             "DL1ABC K\" "
             "repeat\nstation pitch=1200 wpm=28 snr=15 start=0.5 end=20 text=\"TEST OK1RR OK1RR\" "
             "repeat\n",
         12.0 * 48000 / rate);
    QTRY_VERIFY2(rowOf(QStringLiteral("OK1RR")) >= 0, "waited for OK1RR in the list");
    const int row = rowOf(QStringLiteral("OK1RR"));
    // The tuning is held against the pitch the list shows, not the 1200 Hz of the scene, so an
    // estimate slightly off does not count as a tuning error.
    const double pitch = list()->item(row, SkimmerWindow::kPitch)->text().toDouble();
    const QRect cell = list()->visualItemRect(list()->item(row, SkimmerWindow::kCall));
    // An item view reports a double click only on the cell it last saw pressed, so a plain click
    // on the same cell comes first. Both go to the viewport, whose coordinates visualItemRect
    // uses.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY2(std::abs(window->logic().robust.TunedHz() - pitch) < 2,
             qPrintable(QStringLiteral("tuned to %1 Hz, the station is at %2 Hz")
                            .arg(window->logic().robust.TunedHz())
                            .arg(pitch)));
  }

  // With a dial and the spot server on, each call heard goes to a logged-in client as a spot at
  // its RF frequency, and the list shows that frequency beside the pitch.
  void spotsTheCallsHeardAtTheDialsFrequency() {
    // Port 0 lets the system pick a free port; the probe then closes to leave it to the spot
    // server.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    SpotForm& spots = window->logic().spotForm;
    // Dial, call and port are filled in before the server is switched on and the Skimmer opened,
    // so whichever step starts it finds them set.
    spots.txtDialKhz.setText("14025");
    spots.txtOwnCall.setText("DL1ABC");
    spots.txtSpotPort.setText(std::to_string(port));
    spots.chkSpotServer.setValue(1);
    checkSkimmerBox();
    QTcpSocket client;
    QByteArray got;
    // TCP may split a line over several reads, so the text is gathered and searched as a whole.
    connect(&client, &QTcpSocket::readyRead, &client, [&] { got += client.readAll(); });
    client.connectToHost(QHostAddress::LocalHost, port);
    QTRY_VERIFY2(got.contains("Please enter your callsign:"), got.constData());
    client.write("G4XYZ\r\n");
    // The login is complete before any audio plays, as spots go to logged-in clients.
    QTRY_VERIFY2(got.contains("G4XYZ de DL1ABC-# >"), got.constData());
    play(kBand, 16);
    // CW with the dial at 14025 kHz and a CW pitch of 600 Hz: 700 Hz is 14025.1 kHz.
    QTRY_VERIFY2(got.contains("DX de DL1ABC-#:  14025.1  DL1ABC         CW "), got.constData());
    // 9000 Hz lies 8400 Hz above the 600 Hz CW pitch: 14025 + 8.4 = 14033.4 kHz.
    QTRY_VERIFY2(got.contains("  14033.4  G4XYZ "), got.constData());
    QTRY_VERIFY(rowOf(QStringLiteral("DL1ABC")) >= 0);
    QCOMPARE(list()->item(rowOf(QStringLiteral("DL1ABC")), SkimmerWindow::kRf)->text(),
             QStringLiteral("14025.1"));
    // Closing the window stops the server.
    skimmerWindow()->close();
    QTRY_VERIFY2(client.state() == QAbstractSocket::UnconnectedState,
                 "waited for the server to close the connection");
  }
};

}  // namespace sv::ui

QTEST_MAIN(sv::ui::SkimmerWindowTest)
#include "skimmer_window_test.moc"
