// The Notes, About, CW Help and Spectrum Help windows of the real main window, offscreen.
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "ui/desktop_place.h"
#include "ui/qt_help_browser.h"
#include "window_rig.h"

namespace sv::ui {

// Drives the real main window through its menus and buttons, then compares what the widgets show
// with the state of the logic behind them and with the notes file on disk. Qt Test runs the
// private slots in turn, with init before and cleanup after each, so a test may rely on a newly
// opened window but not on what another test did. The helpers find widgets by object name, which
// makes those names part of what is tested.
class AuxiliaryWindowsTest : public QObject, public WindowRig {
  Q_OBJECT

 private:
  // Hidden windows are found as well, so a test can ask for a window after closing it and check
  // that it is no longer visible.
  QWidget* topLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String(name)) return w;
    // Aborts the whole run, so callers can use the result without a null check.
    qFatal("no window %s", name);
  }
  // Searches all levels below the window and needs both the name and the type to match: a widget
  // with the right name but another class counts as missing.
  template <typename T>
  T* in(const char* window, const char* name) {
    T* widget = topLevel(window)->findChild<T*>(QString::fromLatin1(name));
    if (!widget) qFatal("no widget %s in %s", name, window);
    return widget;
  }
  // Looks through all menus of the bar, one level deep, and triggers the first entry whose text is
  // exactly the caption. An added mnemonic or ellipsis in the menu would therefore end in qFatal.
  void helpMenu(const QString& caption) {
    for (QAction* top : window->menuBar()->actions()) {
      if (!top->menu()) continue;
      for (QAction* action : top->menu()->actions()) {
        if (action->text() == caption) {
          action->trigger();
          return;
        }
      }
    }
    qFatal("no help command %s", qPrintable(caption));
  }
  // Runs `handle` on the modal dialog the next step opens, as soon as it shows (within 5 s).
  void whenModalShows(std::function<void(QWidget*)> handle) {
    // Has to be set up before the step that opens the dialog, because that step blocks until the
    // dialog is closed. The timer still fires in the dialog's own event loop. As a child of the
    // main window it cannot outlive it.
    auto* poll = new QTimer(window.get());
    // Shared, because the lambda goes on counting after this function has returned. Each tick adds
    // 10 ms, so the 501st tick without a dialog reaches 5010 and gives up.
    auto waited = std::make_shared<int>(0);
    connect(poll, &QTimer::timeout, poll, [poll, waited, handle] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        // Deleted later rather than at once, since the code running here belongs to a connection
        // of this very timer.
        poll->deleteLater();
        handle(modal);
      } else if ((*waited += 10) > 5000) {
        poll->deleteLater();
        // A warning does not fail the test; that is left to the checks on the values the handler
        // should have filled in.
        qWarning("gave up waiting for a modal dialog to show");
      }
    });
    poll->start(10);
  }
  // A missing file gives a marker text instead of a failure, so that a failed comparison shows the
  // cause. The file is opened without text mode and read as Latin-1, which keeps CR LF and turns
  // each byte into one character.
  QString notesFile() {
    QFile file(folder->filePath(QStringLiteral("NotesF.txt")));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<no NotesF.txt>");
    return QString::fromLatin1(file.readAll());
  }
  // Writes a small page into the test's folder, replacing one of the same name, and returns its
  // path. The title lets a test tell which page was loaded. The file is closed when the function
  // returns, so the text is on disk before the browser reads it.
  QString writePage(const QString& name, const QString& title) {
    const QString path = folder->filePath(name);
    QFile page(path);
    page.open(QIODevice::WriteOnly);
    page.write(QStringLiteral("<html><head><title>%1</title></head><body><p>Help</p></body></html>")
                   .arg(title)
                   .toUtf8());
    return path;
  }
  // Changes to the locations must come before the menu command, as the page is chosen when the
  // window loads.
  SpecHelpWindow& specHelp() { return window->logic().windows.specHelp; }
  QtHelpBrowser* browser() { return in<QtHelpBrowser>("SpecHelp", "WebBrowser1"); }

 private slots:
  void init() { openWindow(); }  // in a fresh folder: no notes file yet
  // Runs after a failed test too, so the next one can open a window of its own.
  void cleanup() { closeWindow(); }

  void theMenuCommandsAreAvailable() {
    for (QAction* action : window->menuBar()->actions()) {
      QVERIFY(action->isEnabled());
      // An action can be enabled and still carry the placeholder tip, so both are checked.
      QVERIFY(action->toolTip() != QStringLiteral("Not available in this version yet"));
      if (action->menu())
        for (QAction* entry : action->menu()->actions()) QVERIFY(entry->isEnabled());
    }
  }

  void notesOpensWithItsControlsAndFont() {
    menu(QStringLiteral("Notes"));
    QWidget* notes = topLevel("NotesF");
    QVERIFY(notes->isVisible());
    QCOMPARE(notes->windowTitle(), QStringLiteral("Notes"));
    QCOMPARE(in<QPushButton>("NotesF", "Command2")->text(), QStringLiteral("Clear"));
    QCOMPARE(in<QPushButton>("NotesF", "Command1")->text(), QStringLiteral("Close"));
    QCOMPARE(in<QAction>("NotesF", "FNT")->text(), QStringLiteral("Font"));
    // "MS Sans Serif" is not on this desktop: an installed sans serif stands in for it.
    const QFont shown = in<QPlainTextEdit>("NotesF", "Text1")->font();
    // The family must be an installed one, not just the requested name handed back.
    QVERIFY(QFontDatabase::families().contains(shown.family()));
    // The substitute changes the family but not the size, which may be a fraction of a point.
    QCOMPARE(shown.pointSizeF(), 9.75);
    // Every control lies inside the window.
    for (const char* name : {"Text1", "Command1", "Command2"}) {
      QWidget* control = in<QWidget>("NotesF", name);
      // A control's geometry is relative to its parent, so it is compared with the parent's
      // rectangle and not with its place on the screen.
      QVERIFY2(control->parentWidget()->rect().contains(control->geometry()), name);
    }
  }

  void notesClearCloseAndCloseBox() {
    menu(QStringLiteral("Notes"));
    auto* text = in<QPlainTextEdit>("NotesF", "Text1");
    QTest::keyClicks(text, QStringLiteral("W1AW 599"));
    // The typed text must reach the form object that the logic reads, not just the widget on the
    // screen.
    QCOMPARE(window->logic().windows.notes.form.Text1.text(), std::string("W1AW 599"));
    QTest::mouseClick(in<QPushButton>("NotesF", "Command2"), Qt::LeftButton);
    QCOMPARE(text->toPlainText(), QString());

    QTest::keyClicks(text, QStringLiteral("gone after Close"));
    QTest::mouseClick(in<QPushButton>("NotesF", "Command1"), Qt::LeftButton);
    QVERIFY(!topLevel("NotesF")->isVisible());
    // Only the font lines are compared, because the two position lines depend on where the window
    // was opened.
    QVERIFY(notesFile().endsWith(QStringLiteral("MS Sans Serif\r\n 9.75 \r\n")));

    // Without this the file left by the Close button would satisfy the last check, even if the
    // close box wrote nothing.
    QFile::remove(folder->filePath(QStringLiteral("NotesF.txt")));
    menu(QStringLiteral("Notes"));
    // The pointer from before the closing is still valid: closing hides the window and empties the
    // text but keeps the widgets.
    QCOMPARE(text->toPlainText(), QString());  // the text is not kept
    topLevel("NotesF")->close();               // the close box
    QVERIFY(!topLevel("NotesF")->isVisible());
    QVERIFY(!window->logic().windows.notes.loaded());
    // A left position of zero or more is written with a leading blank, while the marker for a
    // missing file starts with "<".
    QVERIFY(notesFile().startsWith(QStringLiteral(" ")));  // written again
  }

  void notesPlaceAndFontComeBackFromTheNotesFile() {
    QFile file(folder->filePath(QStringLiteral("NotesF.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Fifteen units of the file make one pixel: 1500 and 2250 stand for 100 across and 150 down.
    file.write(" 1500 \r\n 2250 \r\nDejaVu Sans Mono\r\n 12 \r\n");
    // Closed before the menu command, so that the window finds the complete text when it loads.
    file.close();
    menu(QStringLiteral("Notes"));
    QWidget* notes = topLevel("NotesF");
    // The place is the outer corner of the window as the form frames it.
    QCOMPARE(notes->geometry().topLeft(), QPoint(100, 150) + kClientOffset);
    QCOMPARE(in<QPlainTextEdit>("NotesF", "Text1")->font().family(),
             QStringLiteral("DejaVu Sans Mono"));
    QCOMPARE(in<QPlainTextEdit>("NotesF", "Text1")->font().pointSizeF(), 12.0);

    // The user moves it.
    notes->setGeometry(QRect(QPoint(200, 120) + kClientOffset, notes->size()));
    QTest::mouseClick(in<QPushButton>("NotesF", "Command1"), Qt::LeftButton);
    // Closing saves the place the window has now, not the one it was loaded with: 200 * 15 = 3000
    // and 120 * 15 = 1800. The font lines come back unchanged.
    QCOMPARE(notesFile(), QStringLiteral(" 3000 \r\n 1800 \r\nDejaVu Sans Mono\r\n 12 \r\n"));
  }

  void notesFarOffTheScreenOpensWhereItCanBeReached() {
    QFile file(folder->filePath(QStringLiteral("NotesF.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // At 15 units to the pixel this is 600000 pixels each way, far beyond the desktop.
    file.write(" 9000000 \r\n 9000000 \r\nDejaVu Sans\r\n 9.75 \r\n");
    file.close();
    menu(QStringLiteral("Notes"));
    const QRect screen = QGuiApplication::primaryScreen()->availableVirtualGeometry();
    // pos() is the corner including the frame, where a user would take hold of the window to move
    // it.
    QVERIFY(screen.contains(topLevel("NotesF")->pos()));
  }

  void fontDialogAppliesOnlyNameAndSize() {
    menu(QStringLiteral("Notes"));
    // Captured by reference below, which works because the handler runs before trigger() returns.
    QString presetFamily, presetStyle;
    whenModalShows([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFontDialog*>(modal);
      if (!dialog) return;
      presetFamily = dialog->currentFont().family();
      presetStyle = dialog->currentFont().styleName();
      // Bold and underline are set on purpose: the dialog hands them over with the font, and the
      // notes window has to drop them while taking the family and the 14 points.
      QFont bold(QStringLiteral("DejaVu Serif"));
      bold.setPointSizeF(14);
      bold.setBold(true);
      bold.setUnderline(true);
      dialog->setCurrentFont(bold);
      dialog->accept();
    });
    in<QAction>("NotesF", "FNT")->trigger();
    // If the handler never saw a font dialog, this string is still empty and the check fails.
    QVERIFY(QFontDatabase::families().contains(presetFamily));  // the font shown, preselected
    // The dialog must open on an upright, regular style. The style name is checked for the words
    // because a family can list its slanted or bold styles first.
    QVERIFY2(!presetStyle.contains(QStringLiteral("Oblique")) &&
                 !presetStyle.contains(QStringLiteral("Italic")) &&
                 !presetStyle.contains(QStringLiteral("Bold")),
             qPrintable(presetStyle));
    const QFont shown = in<QPlainTextEdit>("NotesF", "Text1")->font();
    QCOMPARE(shown.family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(shown.pointSizeF(), 14.0);
    QVERIFY(!shown.bold());
    QVERIFY(!shown.underline());

    // A cancelled dialog must leave the font from the first round in place.
    whenModalShows([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    in<QAction>("NotesF", "FNT")->trigger();
    QCOMPARE(in<QPlainTextEdit>("NotesF", "Text1")->font().family(),
             QStringLiteral("DejaVu Serif"));
  }

  void unloadingTheMainWindowWritesTheNotesFile() {
    // Both windows are left open, so that unloading the main window has to close them.
    menu(QStringLiteral("Notes"));
    helpMenu(QStringLiteral("CW Help"));
    click("Command1");  // the main window's "Close"
    // The click alone is not relied on: the state is read after the logic's loop has run once
    // more.
    window->logic().ProcessLoop();
    QVERIFY(window->logic().unloaded());
    // The Close button of the notes window was never pressed, so this text can only come from
    // unloading the main window.
    QVERIFY(notesFile().contains(QStringLiteral("MS Sans Serif")));
    QVERIFY(!topLevel("NotesF")->isVisible());
    QVERIFY(!topLevel("CWHelpF")->isVisible());
  }

  void returningFromAnotherWindowActivatesTheMainWindowAgain() {
    window->activateWindow();
    // Activation arrives as an event. Without the wait it could come after the next line and
    // overwrite the 40.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // Any value other than 10 would do, as 10 is what activating the main window sets.
    window->logic().form.scrAVG.setValue(40);
    menu(QStringLiteral("Notes"));
    QWidget* notes = topLevel("NotesF");
    notes->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(notes));
    // Still 40 after the focus has moved away, which shows that the later change to 10 comes from
    // returning and not from leaving.
    QCOMPARE(window->logic().form.scrAVG.value(), 40);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QCOMPARE(window->logic().form.scrAVG.value(), 10);
    // The main window has been activated twice by now; a list that grew at each activation would
    // hold more than nine entries.
    QCOMPARE(window->logic().form.cboBins.items().size(), size_t{9});
  }

  void aboutIsAPlainMessageWithOkOnly() {
    QString title, text;
    // Starts as Warning so that the check for NoIcon below fails if the handler never ran.
    QMessageBox::Icon icon = QMessageBox::Warning;
    QList<QAbstractButton*> buttons;
    whenModalShows([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box) return;
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      buttons = box->buttons();
      // Checked while the box still exists, since the buttons belong to it. value(0) gives null
      // for an empty list instead of reading past its end.
      QCOMPARE(box->standardButton(buttons.value(0)), QMessageBox::Ok);
      box->accept();
    });
    // Returns once the handler has closed the box, so the values it copied can be compared right
    // away.
    helpMenu(QStringLiteral("About"));
    QCOMPARE(title, QStringLiteral("Sonavista"));
    QVERIFY(text.contains(QStringLiteral("Sonavista")));
    QVERIFY(text.contains(QStringLiteral("Ver 1.8")));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons.size(), 1);
  }

  void cwHelpShowsTheFixedTextAgainAtEachOpening() {
    // Opened twice in a row: the second command has to reuse the window, so exactly one visible
    // window is counted below.
    helpMenu(QStringLiteral("CW Help"));
    helpMenu(QStringLiteral("CW Help"));
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("CWHelpF") && w->isVisible()) ++windows;
    QCOMPARE(windows, 1);
    QWidget* help = topLevel("CWHelpF");
    QCOMPARE(help->windowTitle(), QStringLiteral("CW Help"));
    auto* text = in<QPlainTextEdit>("CWHelpF", "Text1");
    QCOMPARE(text->toPlainText(), QString::fromLatin1(kCwHelpText));
    QCOMPARE(text->textCursor().position(), 0);  // shown from the first line

    // With everything selected, typing replaces the fixed text. The next opening must bring it
    // back, which shows that edits in this window are not kept.
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("my own notes"));
    QCOMPARE(in<QPushButton>("CWHelpF", "Command1")->text(), QStringLiteral("Close"));
    QTest::mouseClick(in<QPushButton>("CWHelpF", "Command1"), Qt::LeftButton);
    QVERIFY(!help->isVisible());
    helpMenu(QStringLiteral("CW Help"));
    QCOMPARE(text->toPlainText(), QString::fromLatin1(kCwHelpText));

    help->close();  // the close box unloads it too
    QVERIFY(!window->logic().windows.cwHelp.loaded());
  }

  void spectrumHelpShowsTheChosenPage() {
    // The first two paths are not created in the test's folder. The third is written here, so it
    // is the page to be chosen.
    specHelp().locations = {
        folder->filePath(QStringLiteral("bin/sonavista")).toStdString(),
        folder->filePath(QStringLiteral("local.html")).toStdString(),
        writePage(QStringLiteral("system.html"), QStringLiteral("System page")).toStdString(), ""};
    helpMenu(QStringLiteral("Spectrum Help"));
    QWidget* help = topLevel("SpecHelp");
    QVERIFY(help->isVisible());
    QCOMPARE(help->windowTitle(), QStringLiteral("Spectrum Help"));
    // The title shows that the content was loaded, and the source that it came from the expected
    // path.
    QCOMPARE(browser()->documentTitle(), QStringLiteral("System page"));
    QCOMPARE(browser()->source(),
             QUrl::fromLocalFile(folder->filePath(QStringLiteral("system.html"))));
  }

  void aMissingPageShowsTheBrowsersNotFoundPage() {
    const QString missing = folder->filePath(QStringLiteral("spechelp.html"));
    // None of these files exists. The third path is still handed to the browser, which names it in
    // its own error page.
    specHelp().locations = {"/nonexistent/bin/sonavista", "/nonexistent/local.html",
                            missing.toStdString(), ""};
    helpMenu(QStringLiteral("Spectrum Help"));
    QVERIFY(topLevel("SpecHelp")->isVisible());
    QCOMPARE(browser()->documentTitle(), QStringLiteral("Page not found"));
    QVERIFY(browser()->toPlainText().contains(missing));
    QVERIFY(QApplication::activeModalWidget() == nullptr);  // nothing else is reported

    // The page chosen at each load: once it is there, the next opening shows it.
    topLevel("SpecHelp")->close();
    // Creates the file at the path that was missing before, so the locations need no change. The
    // window had to be closed first, as a loaded one is shown again without choosing a page.
    writePage(QStringLiteral("spechelp.html"), QStringLiteral("Installed now"));
    helpMenu(QStringLiteral("Spectrum Help"));
    QCOMPARE(browser()->documentTitle(), QStringLiteral("Installed now"));
  }

  void theSourceTreesHelpPageShowsWithItsPictures() {
    const QString page = QStringLiteral(SONAVISTA_SOURCE_DIR "/data/help/spechelp.html");
    // The first three paths do not exist, which leaves the page in the source tree as the one to
    // show.
    specHelp().locations = {"/nonexistent/bin/sonavista", "/nonexistent/local.html",
                            "/nonexistent/system.html", page.toStdString()};
    helpMenu(QStringLiteral("Spectrum Help"));
    QCOMPARE(browser()->documentTitle(), QStringLiteral("Sonavista spectrum analyzer"));
    int pictures = 0;
    // Pictures are not widgets in a text document: each is a fragment with an image format, so all
    // fragments of all blocks are visited.
    for (QTextBlock block = browser()->document()->begin(); block.isValid(); block = block.next()) {
      for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
        const QTextCharFormat format = fragment.fragment().charFormat();
        if (!format.isImageFormat()) continue;
        const QString name = format.toImageFormat().name();
        // Loaded through the browser, so that a relative picture name is resolved against the page
        // as it is for display.
        const QVariant image = browser()->loadResource(QTextDocument::ImageResource, QUrl(name));
        QVERIFY2(image.isValid() && !image.toByteArray().isEmpty(), qPrintable(name));
        ++pictures;
      }
    }
    // A page that had lost its pictures would pass the loop without a single check, hence the
    // lower limit.
    QVERIFY(pictures >= 3);
  }

  // The setup panel's boxes that the user opts into and its Save frame, by the captions the
  // window shows, are explained on the help page and in the manual page.
  void theHelpPageAndTheManualNameTheSetupPanelsAdditions() {
    const QString page = QStringLiteral(SONAVISTA_SOURCE_DIR "/data/help/spechelp.html");
    specHelp().locations = {"/nonexistent/bin/sonavista", "/nonexistent/local.html",
                            "/nonexistent/system.html", page.toStdString()};
    helpMenu(QStringLiteral("Spectrum Help"));
    // The text as displayed, so tags and entities in the page's source cannot split a caption.
    const QString shown = browser()->toPlainText();
    QFile manual(QStringLiteral(SONAVISTA_SOURCE_DIR "/data/man/sonavista.1"));
    QVERIFY(manual.open(QIODevice::ReadOnly));
    QString roff = QString::fromUtf8(manual.readAll());
    // The manual is compared as source text, so roff's quotes and zero-width marks are removed and
    // its escaped hyphens made plain: \(lqLog decoded text\(rq becomes Log decoded text. A caption
    // must still stand on one line there, without font changes inside it, to be found.
    for (const char* escape : {"\\(lq", "\\(rq", "\\&"}) roff.remove(QLatin1String(escape));
    roff.replace(QLatin1String("\\-"), QLatin1String("-"));
    const MainForm& f = window->logic().form;
    // The captions are read from the form, so renaming a control fails here until both texts use
    // the new name.
    for (const Captioned* control : std::initializer_list<const Captioned*>{
             &f.chkLogText, &f.chkPeak, &f.chkRobust, &f.fraSave, &f.cmdSavePicture,
             &f.cmdSaveSpectrum, &f.cmdSaveText}) {
      const QString caption = QString::fromStdString(control->caption());
      QVERIFY2(shown.contains(caption), qPrintable(caption + " is not on the help page"));
      QVERIFY2(roff.contains(caption), qPrintable(caption + " is not in the manual page"));
    }
  }
};

}  // namespace sv::ui

// Supplies main() with an application object and runs the private slots. The moc output included
// after it is needed because the Q_OBJECT class is defined in a source file, and it must come
// after the class.
QTEST_MAIN(sv::ui::AuxiliaryWindowsTest)
#include "auxiliary_windows_test.moc"
