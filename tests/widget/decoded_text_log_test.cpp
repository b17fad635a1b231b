// "Log decoded text" in the real window: the log holds the characters the pane received since the
// box was checked, a restart goes on in the same file, and a file that cannot be written is told
// in one message box, after the decoding pass rather than in the middle of it.
#include "app/decoded_text_log.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTextEdit>
#include <QTimer>
#include <initializer_list>

#include "window_rig.h"

namespace sv::ui {

class DecodedTextLogTest : public QObject, public WindowRig {
  Q_OBJECT

 private:
  // Characters as the detector hands them to the decoder: elements, then the character end.
  void decode(std::initializer_list<const char*> characters) {
    SpecDisplay& logic = window->logic();
    for (const char* elements : characters) {
      logic.speed.ElementBuf = elements;
      logic.key.CharEnd = true;
      logic.decoder.DECode(0);
    }
  }
  QString logPath() {
    return folder->filePath(QString::fromStdString(DecodedTextLogName(LocalDate())));
  }
  QByteArray logFile() {
    QFile file(logPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no log file)");
  }
  QString paneText() { return find<QTextEdit>("RichTextBox1")->toPlainText(); }
  QCheckBox* logBox() { return find<QCheckBox>("chkLogText"); }
  void clickTheLogBox() {
    QCheckBox* box = logBox();
    if (!box->isVisible()) menu(QStringLiteral("Setup"));
    QTRY_VERIFY2(box->isVisible(), "waited for the setup panel's \"Log decoded text\" box");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
  }
  void closeThroughTheLoop() {
    click("Command1");
    window->logic().ProcessLoop();
    QVERIFY(window->logic().unloaded());
    closeWindow();
  }
  // Counts the message boxes that show from now on and closes each, keeping the last text.
  void answerMessages() {
    auto* poll = new QTimer(window.get());
    connect(poll, &QTimer::timeout, poll, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        ++messages;
        lastMessage = box->text();
        box->accept();
      }
    });
    poll->start(10);
  }

  int messages = 0;
  QString lastMessage;

 private slots:
  void init() { messages = 0; }
  void cleanup() { closeWindow(); }

  void checkingTheBoxLogsWhatThePaneReceivesAcrossARestart() {
    openWindow();
    menu(QStringLiteral("Decode CW"));
    decode({".-"});  // before the box is checked
    const qsizetype before = paneText().size();
    clickTheLogBox();
    QVERIFY(logBox()->isChecked());
    decode({"-.-.", "--.-"});
    QCOMPARE(paneText().mid(before), QStringLiteral("CQ"));
    QCOMPARE(logFile(), QByteArray("CQ"));

    closeThroughTheLoop();
    openWindowInSameFolder();
    QVERIFY(logBox()->isChecked());  // remembered in the settings file
    menu(QStringLiteral("Decode CW"));
    decode({"-..", "."});
    QCOMPARE(logFile(), QByteArray("CQ\nDE"));
  }

  void aFileThatCannotBeWrittenIsToldOnceAndTheBoxUnchecked() {
    openWindow();
    answerMessages();
    menu(QStringLiteral("Decode CW"));
    clickTheLogBox();
    decode({"-.-."});
    QCOMPARE(logFile(), QByteArray("C"));

    // The file turns into a folder in the middle of decoding.
    const QString path = logPath();
    QVERIFY(QFile::remove(path) && QDir().mkdir(path));
    decode({"--.-"});
    QCOMPARE(messages, 0);  // not in the middle of the pass
    QVERIFY(!logBox()->isChecked());
    QTRY_COMPARE_WITH_TIMEOUT(messages, 1, 30000);
    QVERIFY2(lastMessage.contains(path) && lastMessage.contains(QLatin1String("Is a directory")) &&
                 lastMessage.contains(QLatin1String("\"Log decoded text\" is now off")),
             qPrintable(lastMessage));
    decode({"-..", "."});
    QCoreApplication::sendPostedEvents();  // a second box would show now
    QCOMPARE(messages, 1);
    QVERIFY(paneText().endsWith(QLatin1String("CQDE")));  // the pane went on as before

    // Checked again, the folder in the way is told at the click.
    clickTheLogBox();
    QTRY_COMPARE_WITH_TIMEOUT(messages, 2, 30000);
    QVERIFY(!logBox()->isChecked());
  }
};

}  // namespace sv::ui

QTEST_MAIN(sv::ui::DecodedTextLogTest)
#include "decoded_text_log_test.moc"
