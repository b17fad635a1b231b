/*
 * Each constructor gives its ToolWindow base the form's window, its placement and a callback that
 * unloads the logic, then builds the form's controls inside area(). The views keep references into
 * that logic, which must therefore outlive them.
 */
#include "ui/auxiliary_views.h"

#include <QMenuBar>

#include "ui/control_views.h"

namespace sv::ui {

namespace {

template <typename W>
W* Named(W* widget, const char* name) {
  // Returns the widget as its own type, so that a call can wrap the expression that makes it.
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace

NotesView::NotesView(NotesWindow& notes)
    : ToolWindow(notes.form.NotesF, notes.form.placement, [&notes] { notes.Unload(); }) {
  setObjectName(QStringLiteral("NotesF"));
  NotesForm& f = notes.form;
  Named(MakeView(f.Text1, area()), "Text1");
  Named(MakeView(f.Command2, area()), "Command2");
  Named(MakeView(f.Command1, area()), "Command1");
  QAction* font = menuBar()->addAction(QString::fromStdString(f.FNT.caption()));
  font->setObjectName(QStringLiteral("FNT"));
  connect(font, &QAction::triggered, this, [&f] { f.FNT.click(); });
}

CwHelpView::CwHelpView(CwHelpWindow& help)
    : ToolWindow(help.form.CWHelpF, help.form.placement, [&help] { help.Unload(); }) {
  setObjectName(QStringLiteral("CWHelpF"));
  Named(MakeView(help.form.Text1, area()), "Text1");
  Named(MakeView(help.form.Command1, area()), "Command1");
}

SpecHelpView::SpecHelpView(SpecHelpWindow& help, QtHelpBrowser* browser)
    : ToolWindow(help.form.SpecHelp, help.form.placement, [&help] { help.Unload(); }) {
  setObjectName(QStringLiteral("SpecHelp"));
  // The browser now belongs to area() and is deleted with it. Changing a widget's parent also
  // hides it; FollowPlacement below sets its visibility again from the model.
  browser->setParent(area());
  Named(browser, "WebBrowser1");
  FollowPlacement(help.form.WebBrowser1, browser);
}

}  // namespace sv::ui
