// The decoded-text pane: a rich-text widget that is the source of truth for the pane's text.
#pragma once

#include <QTextEdit>
#include <functional>

#include "core/ports.h"

namespace sv::ui {

class QtTextPane : public QTextEdit, public TextPane {
 public:
  explicit QtTextPane(QWidget* parent);

  std::u16string text() const override;
  void setText(const std::u16string& text) override;
  bool select(int start, int length) override;
  int caret() const override;
  void setSelectionColor(Color color) override;
  void replaceSelection(const std::u16string& text) override;

  // Runs once per left click, after the click has placed the caret; a double click counts as
  // one click.
  std::function<void()> onClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // Runs an edit of the program's own (a decoded character, a trim, a colour) outside the undo
  // history, and clears that history.
  void editOutsideHistory(const std::function<void()>& edit);

  bool releaseEndsDoubleClick_ = false;
};

}  // namespace sv::ui
