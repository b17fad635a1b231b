#include "ui/tool_window.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QLayout>
#include <QPlainTextEdit>

#include "ui/control_views.h"
#include "ui/desktop_place.h"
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
  WhenPlaced(this, [this] { placeOnDesktop(); });
}

void ToolWindow::refresh() {
  setWindowTitle(QString::fromStdString(model_.caption()));
  const QRect r = ToPixels(model_.rect());
  area_->setFixedSize(r.size());
  if (model_.visible() && !isVisible()) showPlaced();
  if (!model_.visible() && isVisible()) hide();
}

void ToolWindow::showPlaced() {
  // The stored place is taken now: the model follows the window as soon as it shows.
  layout()->activate();
  chosenCorner_ = ClientCorner(model_.rect());
  if (placement_.leftChosen && placement_.topChosen)
    setGeometry(QRect(OnDesktop(*this, QRect(chosenCorner_, size())), size()));
  show();
}

void ToolWindow::placeOnDesktop() {
  // A coordinate the stored place did not choose stays where the system put the window.
  QPoint corner = geometry().topLeft();
  if (placement_.leftChosen) corner.setX(chosenCorner_.x());
  if (placement_.topChosen) corner.setY(chosenCorner_.y());
  corner = OnDesktop(*this, QRect(corner, size()));
  if (corner != geometry().topLeft()) setGeometry(QRect(corner, size()));
  reportPlace();
}

void ToolWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (isVisible()) reportPlace();
}

void ToolWindow::reportPlace() {
  model_.setRect(WithClientCorner(model_.rect(), geometry().topLeft()));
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
