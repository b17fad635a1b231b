#include "ui/tool_window.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLayout>
#include <QPlainTextEdit>
#include <QScreen>

#include "ui/control_views.h"
#include "ui/twips.h"
#include "windows/font_fallback.h"

namespace sv::ui {

ToolWindow::ToolWindow(WindowModel& model, const Placement& placement,
                       std::function<void()> onCloseBox)
    : model_(model),
      placement_(placement),
      onCloseBox_(std::move(onCloseBox)),
      area_(new QWidget(this)) {
  setCentralWidget(area_);
  // The same small dialog font as the main window, for which the places were laid out.
  QFont small = area_->font();
  small.setPointSizeF(7.5);
  area_->setFont(small);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  // The window is as large as its inner area and the menu bar, if it has one.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  refresh();
  model_.subscribe([this] { refresh(); });
}

void ToolWindow::refresh() {
  setWindowTitle(QString::fromStdString(model_.caption()));
  const QRect r = ToPixels(model_.rect());
  area_->setFixedSize(r.size());
  if (model_.visible() && !isVisible()) showPlaced();
  if (!model_.visible() && isVisible()) hide();
}

void ToolWindow::showPlaced() {
  if (placement_.leftChosen || placement_.topChosen) {
    // Unchosen coordinates stay where the window was last, or where Qt would put it.
    const QPoint last = pos();
    Rect place{placement_.leftChosen ? model_.rect().x : last.x() * kUnitsPerPixel,
               placement_.topChosen ? model_.rect().y : last.y() * kUnitsPerPixel,
               model_.rect().width, model_.rect().height};
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect s = screen->availableVirtualGeometry();
      place = KeepOnScreen(place, {s.x() * kUnitsPerPixel, s.y() * kUnitsPerPixel,
                                   s.width() * kUnitsPerPixel, s.height() * kUnitsPerPixel});
    }
    move(ToPixels(place.x), ToPixels(place.y));
  }
  show();
  reportPlace();
}

void ToolWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  reportPlace();
}

void ToolWindow::reportPlace() {
  // The left and top edges of the window's frame, as the notes file keeps them.
  const QPoint p = pos();
  const Rect& r = model_.rect();
  model_.setRect({p.x() * kUnitsPerPixel, p.y() * kUnitsPerPixel, r.width, r.height});
}

void ToolWindow::closeEvent(QCloseEvent* event) {
  // The logic unloads the window, which hides it through the model.
  event->ignore();
  onCloseBox_();
}

QWidget* MakeView(TextArea& model, QWidget* parent) {
  auto* view = new QPlainTextEdit(parent);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  auto shownFont = std::make_shared<FontChoice>();
  auto refresh = [&model, view, shownFont] {
    const FontChoice& font = model.font();
    if (font.family != shownFont->family || font.pointSize != shownFont->pointSize) {
      std::vector<std::string> installed;
      for (const QString& family : QFontDatabase::families())
        installed.push_back(family.toStdString());
      QFont qfont(QString::fromStdString(FallbackFamily(font.family, installed)));
      qfont.setPointSizeF(font.pointSize);
      view->setFont(qfont);
      *shownFont = font;
    }
    const QString text = QString::fromStdString(model.text());
    if (view->toPlainText() != text) view->setPlainText(text);  // caret and view at the start
  };
  refresh();
  model.subscribe(refresh);
  QObject::connect(view, &QPlainTextEdit::textChanged, view,
                   [&model, view] { model.setText(view->toPlainText().toStdString()); });
  FollowPlacement(model, view);
  return view;
}

}  // namespace sv::ui
