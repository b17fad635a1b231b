// The decoded-text pane's undo history over a long session: the decoder's own edits (a
// character at a time, the trims at the start, the colours) must not pile up in it, and must
// never be undone; what the user types can be undone until the decoder writes again.
#include <QTest>

#include "core/main_form.h"
#include "cw/pane_writer.h"
#include "ui/qt_text_pane.h"

namespace sv::ui {

class TextPaneTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    pane = std::make_unique<QtTextPane>(nullptr);
    pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
  }
  void cleanup() { pane.reset(); }

  void theDecodersEditsLeaveNoHistory() {
    // Six hundred characters as the decoder writes them: grey warm-up, black letters, grey
    // word gaps, and the start of the pane trimmed once it grows long.
    const std::string_view sent = "CQ DE DL1ABC K ";
    for (int i = 0; i < 600; ++i) {
      if (PaneLength(*pane) > 360) QVERIFY(DeleteInPane(*pane, 1, 50));
      const char c = sent[static_cast<size_t>(i) % sent.size()];
      AppendToPane(*pane, std::string(1, c), c == ' ' || i < 5 ? kPaneGrey : 0);
      QCOMPARE(pane->document()->availableUndoSteps(), 0);
    }
    QCOMPARE(pane->toPlainText().right(15), QStringLiteral("CQ DE DL1ABC K "));
  }

  void theUsersTypingCanBeUndoneButNotTheDecodedText() {
    AppendToPane(*pane, "CQ", 0);
    QTest::keyClicks(pane.get(), "NOTE");
    QCOMPARE(pane->toPlainText(), QStringLiteral(" CQNOTE"));
    pane->undo();
    QCOMPARE(pane->toPlainText(), QStringLiteral(" CQ"));

    // After the decoder has written, undo takes away neither its text nor the typing before it.
    QTest::keyClicks(pane.get(), "NOTE");
    AppendToPane(*pane, "K", 0);
    pane->undo();
    QCOMPARE(pane->toPlainText(), QStringLiteral(" CQNOTEK"));
  }

 private:
  std::unique_ptr<QtTextPane> pane;
};

}  // namespace sv::ui

QTEST_MAIN(sv::ui::TextPaneTest)
#include "text_pane_test.moc"
