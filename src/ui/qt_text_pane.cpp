#include "ui/qt_text_pane.h"

#include <QMouseEvent>
#include <QTextCursor>
#include <utility>

#include "ui/twips.h"

namespace sv::ui {

QtTextPane::QtTextPane(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  QFont font = this->font();
  font.setPointSizeF(8.5);
  setFont(font);
  // An empty pane holds a single space, so the first decoded word can be picked by a click.
  setPlainText(QStringLiteral(" "));
}

std::u16string QtTextPane::text() const {
  return toPlainText().toStdU16String();
}

void QtTextPane::setText(const std::u16string& text) {
  setPlainText(QString::fromStdU16String(text));
  QTextCursor cursor = textCursor();
  cursor.movePosition(QTextCursor::End);
  setTextCursor(cursor);
}

bool QtTextPane::select(int start, int length) {
  const int size = static_cast<int>(toPlainText().size());
  if (start < 0 || length < 0 || start + length > size) return false;
  QTextCursor cursor = textCursor();
  cursor.setPosition(start);
  cursor.setPosition(start + length, QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  return true;
}

int QtTextPane::caret() const {
  return textCursor().selectionStart();
}

// The decoder writes the pane a character at a time and trims its start, for hours on end. Kept
// in the undo history, every one of those edits would stay in memory until the window closes,
// and an undo would take decoded text away. So they leave no history: what the user types can
// be undone until the decoder writes again.
void QtTextPane::editOutsideHistory(const std::function<void()>& edit) {
  document()->setUndoRedoEnabled(false);  // also clears the history
  edit();
  document()->setUndoRedoEnabled(true);
}

void QtTextPane::setSelectionColor(Color color) {
  QTextCharFormat format;
  format.setForeground(ToQColor(color));
  editOutsideHistory([&] {
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) cursor.mergeCharFormat(format);
    mergeCurrentCharFormat(format);
  });
}

void QtTextPane::replaceSelection(const std::u16string& text) {
  editOutsideHistory([&] {
    QTextCursor cursor = textCursor();
    cursor.insertText(QString::fromStdU16String(text), currentCharFormat());
    setTextCursor(cursor);
  });
}

void QtTextPane::mouseReleaseEvent(QMouseEvent* event) {
  QTextEdit::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  // The first release of a double click has run the click already.
  const bool second = std::exchange(releaseEndsDoubleClick_, false);
  if (!second && onClick) onClick();
}

void QtTextPane::mouseDoubleClickEvent(QMouseEvent* event) {
  QTextEdit::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) releaseEndsDoubleClick_ = true;
}

}  // namespace sv::ui
