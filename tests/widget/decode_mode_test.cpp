// Decode mode in the real window: layout, buttons, lamps and the decoded-text pane.
#include <QLabel>
#include <QTextEdit>

#include "window_rig.h"

namespace sv::ui {

// Drives decode mode through menu commands and mouse clicks, then reads the effect from widgets
// looked up by name or from the logic behind the window. Each test starts in a fresh window, so
// each one has to give the Decode CW command itself before the decoder's controls can be used. One
// test bypasses sound altogether and hands Morse elements to the decoder.
class DecodeModeTest : public QObject, public WindowRig {
  Q_OBJECT

 private slots:
  void init() { openWindow(); }
  void cleanup() { closeWindow(); }

  void decodeCommandShowsTheDecoderAndStopDecodeHidesIt() {
    // Taken before the command, because Stop Decode must bring back exactly this height.
    const int smallHeight = window->height();
    menu(QStringLiteral("Decode CW"));
    QVERIFY(menuCaptions().contains(QStringLiteral("Stop Decode")));
    QVERIFY(window->height() > smallHeight);
    for (const char* name :
         {"Command8", "Command5", "Command11", "Command2", "Command6", "Command4", "Command7",
          "Command3", "CWSp", "Label13", "RichTextBox1", "VScroll2", "Picture1", "Picture2"})
      QVERIFY2(shown(name), name);
    // Command9 belongs to the frequency lock and stays hidden until Command8 is clicked.
    QVERIFY(!shown("Command9"));
    QCOMPARE(find<QLabel>("CWSp")->text(), QStringLiteral("0"));
    QCOMPARE(find<QLabel>("Label9_0")->text(), QStringLiteral("500"));
    QCOMPARE(find<QLabel>("Label9_10")->text(), QStringLiteral("1000"));
    QCOMPARE(find<QLabel>("lbldBdiv")->text(), QStringLiteral("5 dB/div"));
    // The pane lies below the plot.
    QVERIFY(find<QWidget>("RichTextBox1")->y() > find<QWidget>("Picture1")->geometry().bottom());

    menu(QStringLiteral("Stop Decode"));
    QCOMPARE(window->height(), smallHeight);
    for (const char* name : {"Command8", "Command5", "CWSp", "RichTextBox1", "VScroll2"})
      QVERIFY2(!shown(name), name);
    // Leaving decode mode also restores the wide range: the right end goes from 1000 back to 3000.
    QCOMPARE(find<QLabel>("Label9_10")->text(), QStringLiteral("3000"));
  }

  void lockFreqFollowsTheMouseButton() {
    menu(QStringLiteral("Decode CW"));
    click("Command8");
    QVERIFY(shown("Shape3") && shown("Command9") && shown("Command10"));
    QCOMPARE(window->logic().form.Shape3.color(), kRed);
    // A right click on a red lamp turns it green, and on a green one hides it together with
    // Command9, so the order of the clicks matters.
    rightClick("Command8");
    QCOMPARE(window->logic().form.Shape3.color(), kGreen);
    rightClick("Command8");
    QVERIFY(!shown("Shape3") && !shown("Command9"));
  }

  void lampsFollowTheirButtons() {
    menu(QStringLiteral("Decode CW"));
    click("Command5");  // Filter
    QVERIFY(shown("Shape2") && shown("Picture4") && shown("Picture5"));
    click("Command11");  // AGC
    QVERIFY(shown("Shape4"));
    click("Command4");  // Lock Speed
    QVERIFY(shown("Shape1"));
    click("Command5");
    QVERIFY(!shown("Shape2") && !shown("Picture4"));
  }

  void speedArrowsAndClear() {
    menu(QStringLiteral("Decode CW"));
    click("Command3");  // faster
    // Decode mode starts with 0 in this label, so the first click jumps to 21 instead of counting
    // up from 0.
    QCOMPARE(find<QLabel>("CWSp")->text(), QStringLiteral("21"));
    click("Command7");  // slower
    QCOMPARE(find<QLabel>("CWSp")->text(), QStringLiteral("19"));
    auto* pane = find<QTextEdit>("RichTextBox1");
    pane->setPlainText(QStringLiteral("CQ DE DL1ABC"));
    click("Command6");  // Clear
    // Clearing leaves one blank, not an empty document.
    QCOMPARE(pane->toPlainText(), QStringLiteral(" "));
  }

  void decodedTextIsWrittenGreyThenBlack() {
    menu(QStringLiteral("Decode CW"));
    SpecDisplay& logic = window->logic();
    // Two characters' worth of elements, decoded at character ends: the first is grey.
    for (const char* elements : {".-", "-..."}) {
      // The elements must be in place and the character end set before the call. ".-" gives A and
      // "-..." gives B.
      logic.speed.ElementBuf = elements;
      logic.key.CharEnd = true;
      logic.decoder.DECode(0);
    }
    auto* pane = find<QTextEdit>("RichTextBox1");
    QCOMPARE(pane->toPlainText(), QStringLiteral(" AB"));
    QTextCursor cursor(pane->document());
    // charFormat() describes the character before the cursor. In " AB" position 2 is therefore the
    // A and position 3 the B.
    cursor.setPosition(2);
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(192, 192, 192));
    cursor.setPosition(3);
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(0, 0, 0));
  }

  void plotClickSetsTheThreshold() {
    menu(QStringLiteral("Decode CW"));
    auto* plot = find<QtCanvas>("Picture1");
    // y = 700 of the -100..1100 scale.
    const int y = static_cast<int>((700.0 + 100) * plot->height() / 1200);
    // Across, 500 gives 600/1200, the middle of the plot.
    const int x = static_cast<int>((500.0 + 100) * plot->width() / 1200);
    QTest::mouseClick(plot, Qt::LeftButton, {}, QPoint(x, y));
    // One pixel covers 1200/height units and y was cut to a whole pixel, so exactly 700 cannot be
    // expected.
    QVERIFY(std::abs(window->logic().form.Thresh.value() - 700) <= 6);
  }
};

}  // namespace sv::ui

QTEST_MAIN(sv::ui::DecodeModeTest)
#include "decode_mode_test.moc"
