// The real window keeps its settings across a close and a new start.
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>

#include "window_rig.h"

namespace sv::ui {

class SettingsTest : public QObject, public WindowRig {
  Q_OBJECT

 private:
  void closeThroughTheLoop() {
    click("Command1");
    window->logic().ProcessLoop();
    QVERIFY(window->logic().unloaded());
    closeWindow();
  }
  QByteArray settingsFile() {
    QFile file(folder->filePath(QStringLiteral("SpecDisplay.pos")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QList<QByteArray> settingsLines() { return settingsFile().split('\n'); }

 private slots:
  void cleanup() { closeWindow(); }

  void theWindowRestartsWithItsSettings() {
    openWindow();
    find<QRadioButton>("optMaxhold")->click();
    find<QScrollBar>("scrGridBrightness")->setValue(100);
    QLineEdit* fmax = find<QLineEdit>("txtFMax");
    fmax->clear();
    QTest::keyClicks(fmax, QStringLiteral("1500"));
    const Rect before = window->logic().form.window.rect();
    window->move(window->pos() + QPoint(150, 120));
    QTRY_VERIFY2(window->logic().form.window.rect().x != before.x,
                 "waited for the window's model to follow the move");
    const QRect place = window->geometry();
    closeThroughTheLoop();
    QCOMPARE(settingsLines().value(10), QByteArray("1500\r"));  // Freq-Max as it was at exit

    openWindowInSameFolder();
    QVERIFY(find<QRadioButton>("optMaxhold")->isChecked());
    QVERIFY(!find<QRadioButton>("optNormal")->isChecked());
    QCOMPARE(find<QScrollBar>("scrGridBrightness")->value(), 100);
    QTRY_COMPARE(window->geometry(), place);
    // The start-up state sets the frequency range again.
    QCOMPARE(find<QLineEdit>("txtFMax")->text(), QStringLiteral("3000"));
  }

  void theRobustDecoderBoxIsRememberedOnItsOwnLine() {
    openWindow();
    menu(QStringLiteral("Setup"));
    auto* box = find<QCheckBox>("chkRobust");
    QTRY_VERIFY2(box->isVisible(), "waited for the setup panel's \"Robust decoder\" box");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QVERIFY(box->isChecked());
    closeThroughTheLoop();
    const QList<QByteArray> lines = settingsLines();
    QCOMPARE(lines.size(), 53);  // 52 lines and the empty rest after the last line end
    QCOMPARE(lines.value(31), QByteArray(" 1 \r"));

    openWindowInSameFolder();
    QVERIFY(find<QCheckBox>("chkRobust")->isChecked());
    closeWindow();

    // The 29 lines every reader of the file knows leave it unchecked.
    QFile file(folder->filePath(QStringLiteral("SpecDisplay.pos")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines.mid(0, 29).join('\n') + '\n');
    file.close();
    openWindowInSameFolder();
    QVERIFY(!find<QCheckBox>("chkRobust")->isChecked());
  }

  void aPositionOffEveryScreenOpensOnTheScreen() {
    openWindow();
    closeWindow();
    QFile file(folder->filePath(QStringLiteral("SpecDisplay.pos")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        " 10 \r\n48000\r\n4096\r\n 0 \r\nTrue\r\nFalse\r\nFalse\r\n 10 \r\n 0 \r\n 0 \r\n"
        "3000\r\n0\r\n 255 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 1500 \r\n 100000000 \r\n");
    file.close();

    openWindowInSameFolder();
    const QRect screen = window->screen()->geometry();
    QTRY_VERIFY2(screen.contains(window->frameGeometry()),
                 "waited for the window to lie on the screen");
    const Rect stored = window->logic().form.window.rect();
    QCOMPARE(stored.y, 1500.0);  // the top was on the screen and is kept
    // The place it found is what the next start finds.
    closeThroughTheLoop();
    QCOMPARE(settingsLines().value(18), " " + QByteArray::number(stored.x) + " \r");
  }
};

}  // namespace sv::ui

QTEST_MAIN(sv::ui::SettingsTest)
#include "settings_test.moc"
