// The save commands of the real window: the "Save" buttons and their keys, the picture on the
// clipboard, the decoded-text pane's context menu, and the plot's clicks left as they were.
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>
#include <QTimer>

#include "window_rig.h"

namespace sv::ui {

class SaveTest : public QObject, public WindowRig {
  Q_OBJECT

 private:
  // Answers the next save dialog with `name` in the test's folder, once the dialog is up.
  QString answerSaveDialog(const QString& name) {
    const QString path = folder->filePath(name);
    auto* timer = new QTimer(window.get());
    timer->setInterval(20);
    const QDeadlineTimer deadline(30000);
    connect(timer, &QTimer::timeout, timer, [timer, path, deadline] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        timer->deleteLater();
        // Typed, as the user does: the dialog ignores a selection made while its name field
        // has the focus.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) qFatal("the save dialog has no file name field");
        name->setText(path);
        static_cast<QDialog*>(dialog)->accept();  // public through the base
      } else if (deadline.hasExpired()) {
        timer->deleteLater();
        qWarning("no save dialog came up within 30 s to answer with %s", qPrintable(path));
      }
    });
    timer->start();
    return path;
  }
  static QByteArray contents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "(" + path.toUtf8() + " was not written)";
    return file.readAll();
  }
  // Types the keys into `target`, as the user would with the window active. A save dialog that
  // just closed hands the activation back through events of its own: the window counts as
  // active once it still is after those went through.
  void press(QWidget* target, QKeyCombination keys) {
    const QDeadlineTimer deadline(30000);
    for (;;) {
      window->activateWindow();
      QTest::qWait(20);
      if (QApplication::activeWindow() == window.get()) break;
      if (deadline.hasExpired()) qFatal("the window did not become active within 30 s for keys");
    }
    QTest::keySequence(target, QKeySequence(keys));
  }
  // Through the window, as the platform delivers it: the press becomes a context menu request.
  void rightClickOnThePane() {
    const QPoint at = pane()->viewport()->mapTo(window.get(), QPoint(5, 5));
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, at);
  }
  QtCanvas* plot() { return find<QtCanvas>("Picture1"); }
  // The plot's place in the window as the screen shows it, with whatever lies over it.
  QImage plotAsShown() {
    return window->centralWidget()
        ->grab(plot()->geometry())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  QTextEdit* pane() { return find<QTextEdit>("RichTextBox1"); }

 private slots:
  void init() { openWindow(); }
  void cleanup() { closeWindow(); }

  void textButtonAndKeysSaveTheWholePaneAsUtf8() {
    pane()->setPlainText(QStringLiteral("CQ DE DL1\u00C4BC\nTNX 73"));
    menu(QStringLiteral("Setup"));
    const QString byButton = answerSaveDialog(QStringLiteral("button.txt"));
    click("cmdSaveText");
    QCOMPARE(contents(byButton), QByteArray("CQ DE DL1\xC3\x84"
                                            "BC\nTNX 73"));
    // The keys work while the caret is in the pane, too.
    const QString byKeys = answerSaveDialog(QStringLiteral("keys.txt"));
    press(pane(), Qt::CTRL | Qt::Key_T);
    QCOMPARE(contents(byKeys), contents(byButton));
    QCOMPARE(pane()->toPlainText(), QStringLiteral("CQ DE DL1\u00C4BC\nTNX 73"));
  }

  void pictureButtonAndKeysSaveThePlotAsShown_data() {
    QTest::addColumn<bool>("decoding");
    QTest::newRow("analyzer") << false;
    QTest::newRow("decoder") << true;
  }
  void pictureButtonAndKeysSaveThePlotAsShown() {
    QFETCH(bool, decoding);
    if (decoding) menu(QStringLiteral("Decode CW"));
    for (int pass = 0; pass < 3; ++pass) window->logic().ProcessPass();
    menu(QStringLiteral("Setup"));
    const QImage shown = plotAsShown();
    // In decode mode the keying strip lies over the top of the plot.
    QCOMPARE(shown == plot()->image().convertToFormat(QImage::Format_RGB32), !decoding);
    const QString byButton = answerSaveDialog(QStringLiteral("button.png"));
    click("cmdSavePicture");
    QCOMPARE(QImage(byButton).convertToFormat(QImage::Format_RGB32), shown);
    const QString byKeys = answerSaveDialog(QStringLiteral("keys.png"));
    press(window.get(), Qt::CTRL | Qt::Key_S);
    QCOMPARE(QImage(byKeys).convertToFormat(QImage::Format_RGB32), shown);
  }

  void spectrumButtonAndKeysSaveTheTable() {
    window->logic().ProcessPass();
    menu(QStringLiteral("Setup"));
    const QString byButton = answerSaveDialog(QStringLiteral("button.csv"));
    click("cmdSaveSpectrum");
    const QList<QByteArray> lines = contents(byButton).split('\n');
    QVERIFY2(lines.size() > 3 && lines[0].startsWith("# "), contents(byButton).left(200));
    QCOMPARE(lines[1], QByteArray("frequency_hz,trace1_db"));
    const QString byKeys = answerSaveDialog(QStringLiteral("keys.csv"));
    press(window.get(), Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    QVERIFY2(QFile::exists(byKeys), "no keys file");
    QCOMPARE(contents(byKeys).split('\n').mid(1), lines.mid(1));
  }

  void cancelledDialogWritesNothing() {
    menu(QStringLiteral("Setup"));
    auto* timer = new QTimer(window.get());
    connect(timer, &QTimer::timeout, timer, [timer] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        timer->deleteLater();
        dialog->reject();
      }
    });
    timer->start(20);
    click("cmdSaveText");
    QVERIFY(QDir(folder->path()).entryList({QStringLiteral("*.txt")}).isEmpty());
  }

  void copyKeysPutThePlotOnTheClipboard_data() { pictureButtonAndKeysSaveThePlotAsShown_data(); }
  void copyKeysPutThePlotOnTheClipboard() {
    QFETCH(bool, decoding);
    if (decoding) menu(QStringLiteral("Decode CW"));
    window->logic().ProcessPass();
    QApplication::clipboard()->clear();
    press(window.get(), Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             plotAsShown());
  }

  void plotTooltipListsTheKeys() {
    const QString tip = plot()->toolTip();
    for (const char* line : {"Ctrl+S: save the picture", "Ctrl+Shift+S: save the spectrum",
                             "Ctrl+T: save the decoded text", "Ctrl+Shift+C: copy the picture"})
      QVERIFY2(tip.contains(QLatin1String(line)), qPrintable(tip));
  }

  void paneRightClickOpensCopySelectAllAndSave() {
    menu(QStringLiteral("Decode CW"));
    pane()->setPlainText(QStringLiteral("QRZ?"));
    auto* paneMenu = find<QMenu>("RichTextBox1Menu");
    rightClickOnThePane();
    QTRY_VERIFY_WITH_TIMEOUT(paneMenu->isVisible(), 30000);
    QStringList entries;
    for (QAction* action : paneMenu->actions())
      if (!action->isSeparator()) entries << action->text();
    QCOMPARE(entries, (QStringList{QStringLiteral("Copy"), QStringLiteral("Select All"),
                                   QStringLiteral("Save Text...")}));
    QVERIFY(!paneMenu->actions().at(0)->isEnabled());  // nothing selected to copy
    paneMenu->actions().at(1)->trigger();
    paneMenu->close();
    QCOMPARE(pane()->textCursor().selectedText(), QStringLiteral("QRZ?"));

    QApplication::clipboard()->clear();
    rightClickOnThePane();
    QTRY_VERIFY_WITH_TIMEOUT(paneMenu->isVisible(), 30000);
    QVERIFY(paneMenu->actions().at(0)->isEnabled());
    paneMenu->actions().at(0)->trigger();
    paneMenu->close();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("QRZ?"));

    const QString path = answerSaveDialog(QStringLiteral("menu.txt"));
    paneMenu->actions().back()->trigger();
    QCOMPARE(contents(path), QByteArray("QRZ?"));
  }

  void anyButtonOnThePlotStillSetsThresholdAndTuning_data() {
    QTest::addColumn<bool>("decoding");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("analyzer, right") << false << Qt::RightButton;
    QTest::newRow("decoder, right") << true << Qt::RightButton;
    QTest::newRow("decoder, middle") << true << Qt::MiddleButton;
  }
  void anyButtonOnThePlotStillSetsThresholdAndTuning() {
    QFETCH(bool, decoding);
    QFETCH(Qt::MouseButton, button);
    if (decoding) menu(QStringLiteral("Decode CW"));
    MainForm& f = window->logic().form;
    // y = 700 and x = 100 of the -100..1100 scale: the threshold at 700, and the clicked
    // frequency in the middle of the passband.
    const int y = static_cast<int>((700.0 + 100) * plot()->height() / 1200);
    const int x = static_cast<int>((100.0 + 100) * plot()->width() / 1200);
    const double f0 = find<QLabel>("Label9_0")->text().toDouble();
    const double f10 = find<QLabel>("Label9_10")->text().toDouble();
    const double center = f0 + (f10 - f0) * 0.1 + (f10 - f0) / 2;
    QTest::mouseClick(plot(), button, {}, QPoint(x, y));
    QVERIFY2(std::abs(f.Thresh.value() - 700) <= 6, qPrintable(QString::number(f.Thresh.value())));
    QVERIFY2(std::abs(f.CenterF.value() - center) <= (f10 - f0) / 100,
             qPrintable(QStringLiteral("%1 against %2").arg(f.CenterF.value()).arg(center)));
  }
};

}  // namespace sv::ui

QTEST_MAIN(sv::ui::SaveTest)
#include "save_test.moc"
