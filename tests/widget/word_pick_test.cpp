// A click on a word of the decoded-text pane in the real window. Offscreen there is no X11
// display to type into another program's window, so the word goes to the clipboard and a notice
// over the pane says so for a few seconds.
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QSignalSpy>

#include "ui/clipboard_key_sender.h"
#include "window_rig.h"

namespace sv::ui {

class WordPickTest : public QObject, public WindowRig {
  Q_OBJECT

 private slots:
  void init() {
    openWindow();
    menu(QStringLiteral("Decode CW"));
    pane = find<QtTextPane>("RichTextBox1");
    pane->setText(u" CQ DE K1ABC\nDL2XYZ");
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  }
  void cleanup() { closeWindow(); }

  void aClickHandsTheWordOverThroughTheClipboard() {
    clickOnCharacter(9);  // the A of K1ABC
    QCOMPARE(clipboardText(), QStringLiteral("K1ABC"));
    auto* notice = find<QLabel>("clipboardNotice");
    QVERIFY(notice->isVisible());
    QVERIFY(notice->text().contains(QStringLiteral("\"K1ABC\"")));
    QVERIFY(pane->geometry().contains(notice->geometry().translated(pane->pos())));
    // The pane shows what it showed.
    QCOMPARE(pane->toPlainText(), QStringLiteral(" CQ DE K1ABC\nDL2XYZ"));
    QVERIFY(!pane->textCursor().hasSelection());

    // A word that begins a line comes with its line break; the notice keeps to one line.
    clickOnCharacter(15);  // the X of DL2XYZ
    QCOMPARE(clipboardText(), QStringLiteral("\nDL2XYZ"));
    QVERIFY(notice->text().contains(QStringLiteral("\"DL2XYZ\"")));

    QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), 3 * ClipboardKeySender::kNoticeMs);
  }

  void aWordThatCannotBePickedLeavesTheClipboardAlone() {
    pane->setText(u"CQ DE");
    clickOnCharacter(1);  // no delimiter in front of CQ
    QCOMPARE(clipboardText(), QStringLiteral("before"));
    QVERIFY(!find<QLabel>("clipboardNotice")->isVisible());
  }

  void onlyTheLeftButtonPicksAndADoubleClickPicksOnce() {
    QSignalSpy handedOver(QGuiApplication::clipboard(), &QClipboard::dataChanged);
    const QPoint at = characterMiddle(9);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, pane->viewport()->mapToGlobal(at), Qt::RightButton,
                        type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, {});
      QCoreApplication::sendEvent(pane->viewport(), &event);
    }
    QCOMPARE(handedOver.count(), 0);

    // A double click as the desktop delivers it: a click, then a second press that is a double
    // click, and its release.
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(pane->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(handedOver.count(), 1);
    QCOMPARE(clipboardText(), QStringLiteral("K1ABC"));
  }

 private:
  // The middle of character `position` in the pane's viewport.
  QPoint characterMiddle(int position) {
    QTextCursor cursor(pane->document());
    cursor.setPosition(position);
    const QRect left = pane->cursorRect(cursor);
    cursor.setPosition(position + 1);
    const QRect right = pane->cursorRect(cursor);
    return QPoint((left.x() + right.x()) / 2, left.center().y());
  }
  void clickOnCharacter(int position) {
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, characterMiddle(position));
  }
  static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

  QtTextPane* pane = nullptr;
};

}  // namespace sv::ui

QTEST_MAIN(sv::ui::WordPickTest)
#include "word_pick_test.moc"
