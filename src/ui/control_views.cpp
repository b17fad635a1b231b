/*
 * Builds Qt widgets for the control models and keeps the two in step. Model changes reach a widget
 * through callbacks subscribed to the model; user input goes back through Qt signals or event
 * handlers that call the model. Signal blockers, or signals that Qt sends for user actions only,
 * keep a refresh from returning as input. Placement has its own subscription: some widgets keep
 * the model's box, while captions may be narrowed or widened to fit. The callbacks hold bare
 * references and pointers, so a model must not notify once its view is gone.
 */
#include "ui/control_views.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <functional>

#include "ui/twips.h"

namespace sv::ui {

namespace {

// Any button other than right and middle, such as a side button, counts as left.
MouseButton ToMouseButton(Qt::MouseButton button) {
  if (button == Qt::RightButton) return MouseButton::Right;
  if (button == Qt::MiddleButton) return MouseButton::Middle;
  return MouseButton::Left;
}

class PushButton : public QPushButton {
 public:
  PushButton(Button& model, QWidget* parent) : QPushButton(parent), model_(model) {
    connect(this, &QPushButton::clicked, this, [this] { model_.click(); });
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // The model hears of the press before Qt handles it, and so before the click that may follow
    // on release.
    model_.mouseDown(ToMouseButton(event->button()));
    QPushButton::mousePressEvent(event);
  }

 private:
  Button& model_;
};

class ClickableLabel : public QLabel {
 public:
  ClickableLabel(Label& model, QWidget* parent) : QLabel(parent), model_(model) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // The base handler is not called, so the event stays accepted and the press does not travel on
    // to the parent widget.
    model_.mouseDown(ToMouseButton(event->button()));
  }

 private:
  Label& model_;
};

class LampView : public QWidget {
 public:
  LampView(Lamp& model, QWidget* parent) : QWidget(parent), model_(model) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(ToQColor(model_.color()));
    painter.setPen(ToQColor(model_.color()));
    // One pixel is taken off each side so that the outline is not clipped at the widget's edge.
    painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
  }

 private:
  Lamp& model_;
};

// Tells a scroll bar's model when the bar receives the input focus.
class FocusWatch : public QObject {
 public:
  FocusWatch(ScrollBar& model, QObject* parent) : QObject(parent), model_(model) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) model_.gotFocus();
    // False lets the event go on to the scroll bar, which still needs it for its own focus
    // handling.
    return false;
  }

 private:
  ScrollBar& model_;
};

// A scroll bar whose first value may lie above its last ("10 at the top, 2 at the bottom") is
// shown with negated values, since Qt wants min <= max.
int Sign(const ScrollBar& model) {
  return model.min() > model.max() ? -1 : 1;
}

// Runs `refresh` whenever the watched widget changes size.
class ResizeWatcher : public QObject {
 public:
  ResizeWatcher(QWidget* watched, std::function<void()> refresh, QObject* owner)
      : QObject(owner), refresh_(std::move(refresh)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) refresh_();
    return false;
  }

 private:
  std::function<void()> refresh_;
};

// The caption follows its model, and the window's width, which decides the room at its right.
void FollowCaptioned(Control& model, QWidget* view, bool growLeft) {
  auto refresh = [&model, view, growLeft] { PlaceCaptioned(model, view, growLeft); };
  refresh();
  model.subscribe(refresh);
  // The room for a caption depends on the parent's width, which can change without the model
  // notifying. The view owns the watcher, so both go together; the view must have a parent.
  new ResizeWatcher(view->parentWidget(), refresh, view);
}

}  // namespace

void PlaceCaptioned(const Control& model, QWidget* view, bool growLeft) {
  QRect r = ToPixels(model.rect());
  constexpr const char* kNarrowed = "svNarrowed";
  // This must come before the test for an own font: a font narrowed by an earlier call would pass
  // for one, and the caption would never be fitted again.
  if (view->property(kNarrowed).toBool()) {  // back to the inherited font before a new fit
    view->setFont(QFont());
    view->setProperty(kNarrowed, false);
  }
  int needed = view->sizeHint().width();
  const int room = view->parentWidget()->width() - r.left();
  const bool ownFont = view->testAttribute(Qt::WA_SetFont);  // e.g. the axis labels' small type
  if (!growLeft && !ownFont && needed > room && room > 0) {
    // Narrower type rather than a cut-off caption, down to a still legible three quarters. The
    // box or bullet beside the caption keeps its size, so the fit is found step by step.
    constexpr int kNarrowest = 75;
    QFont narrow = view->font();
    view->setProperty(kNarrowed, true);
    // The first guess is the plain ratio: a caption needing 120 pixels in a room of 100 starts at
    // 83 percent, then tries 81, 79, 77 and 75 until the measured width fits.
    for (int stretch = 100 * room / needed; needed > room && stretch >= kNarrowest; stretch -= 2) {
      narrow.setStretch(stretch);
      view->setFont(narrow);
      needed = view->sizeHint().width();
    }
  }
  if (needed > r.width()) {
    // Moving the left edge keeps the right one in place: a box from 100 to 149 that needs 70
    // pixels becomes 80 to 149.
    if (growLeft) r.setLeft(r.right() - needed + 1);
    r.setWidth(needed);
  }
  view->setGeometry(r);
  view->setVisible(model.visible());
}

void FollowPlacement(Control& model, QWidget* view) {
  auto refresh = [&model, view] {
    view->setGeometry(ToPixels(model.rect()));
    view->setVisible(model.visible());
  };
  refresh();
  model.subscribe(refresh);
}

QWidget* MakeView(Button& model, QWidget* parent) {
  auto* view = new PushButton(model, parent);
  auto refresh = [&model, view] { view->setText(QString::fromStdString(model.caption())); };
  refresh();
  model.subscribe(refresh);
  FollowPlacement(model, view);
  return view;
}

QWidget* MakeView(Label& model, QWidget* parent, Qt::Alignment alignment, bool wrap) {
  auto* view = new ClickableLabel(model, parent);
  // A caller that names only a horizontal alignment would otherwise lose the vertical centring.
  if (!(alignment & Qt::AlignVertical_Mask)) alignment |= Qt::AlignVCenter;
  view->setAlignment(alignment);
  view->setWordWrap(wrap);
  auto refresh = [&model, view] { view->setText(QString::fromStdString(model.caption())); };
  refresh();
  model.subscribe(refresh);
  // The other labels may outgrow their box: right-aligned ones to the left, the rest to the right.
  if (wrap || (alignment & Qt::AlignHCenter))
    FollowPlacement(model, view);  // wrapped and centred labels keep their box
  else
    FollowCaptioned(model, view, (alignment & Qt::AlignRight) != 0);
  return view;
}

QWidget* MakeFrameView(Frame& model, QWidget* parent) {
  auto* view = new QGroupBox(QString::fromStdString(model.caption()), parent);
  model.subscribe([&model, view] { view->setTitle(QString::fromStdString(model.caption())); });
  FollowPlacement(model, view);
  return view;
}

QWidget* MakeView(CheckBox& model, QWidget* parent) {
  auto* view = new QCheckBox(QString::fromStdString(model.caption()), parent);
  auto refresh = [&model, view] {
    const QSignalBlocker block(view);
    view->setText(QString::fromStdString(model.caption()));
    view->setChecked(model.checked());
  };
  refresh();
  model.subscribe(refresh);
  // Qt has already toggled the box when this runs. The refresh shows what the model holds after
  // the call, even if it did not take the value.
  QObject::connect(view, &QCheckBox::clicked, view, [&model, refresh](bool checked) {
    model.setValue(checked ? 1 : 0);
    refresh();
  });
  FollowCaptioned(model, view, false);
  return view;
}

QWidget* MakeView(OptionButton& model, QWidget* parent) {
  auto* view = new QRadioButton(QString::fromStdString(model.caption()), parent);
  // The models keep the group exclusive (and allow none selected, as a settings file may).
  view->setAutoExclusive(false);
  auto refresh = [&model, view] {
    const QSignalBlocker block(view);
    view->setChecked(model.value());
  };
  refresh();
  model.subscribe(refresh);
  QObject::connect(view, &QRadioButton::clicked, view, [&model, refresh] {
    model.setValue(true);
    refresh();
  });
  FollowCaptioned(model, view, false);
  return view;
}

QWidget* MakeView(ScrollBar& model, QWidget* parent) {
  const Rect r = model.rect();
  auto* view = new QScrollBar(r.width > r.height ? Qt::Horizontal : Qt::Vertical, parent);
  // The sign and range are read once, here. A model running from 10 to 2 gives sign -1 and the
  // range -10 to -2, so its 10 is shown as -10 at the start of the bar, and a move to -2 is passed
  // back as 2.
  const int sign = Sign(model);
  view->setRange(std::min(sign * model.min(), sign * model.max()),
                 std::max(sign * model.min(), sign * model.max()));
  // Integer division gives 0 for a range shorter than ten, so the step is held at 1 or more.
  view->setPageStep(std::max(1, std::abs(model.max() - model.min()) / 10));
  auto refresh = [&model, view, sign] {
    const QSignalBlocker block(view);
    view->setValue(sign * model.value());
  };
  refresh();
  model.subscribe(refresh);
  QObject::connect(view, &QScrollBar::valueChanged, view,
                   [&model, sign](int value) { model.setValue(sign * value); });
  view->setFocusPolicy(Qt::StrongFocus);
  view->installEventFilter(new FocusWatch(model, view));
  FollowPlacement(model, view);
  return view;
}

QWidget* MakeView(TextBox& model, QWidget* parent) {
  auto* view = new QLineEdit(parent);
  auto refresh = [&model, view] {
    const QString text = QString::fromStdString(model.text());
    // Setting the text moves the cursor to the end, so an equal text is left alone; otherwise
    // typing in the middle of a word would throw the cursor out of place.
    if (view->text() != text) {
      const QSignalBlocker block(view);
      view->setText(text);
    }
  };
  refresh();
  model.subscribe(refresh);
  QObject::connect(view, &QLineEdit::textEdited, view,
                   [&model](const QString& text) { model.setText(text.toStdString()); });
  FollowPlacement(model, view);
  return view;
}

QWidget* MakeView(ComboBox& model, QWidget* parent) {
  auto* view = new QComboBox(parent);
  // Editable so that the box can show a text that is not in its list; the Samples box refuses
  // typing, the Rate box accepts it.
  view->setEditable(true);
  view->setInsertPolicy(QComboBox::NoInsert);
  view->lineEdit()->setReadOnly(!model.editable());
  auto refresh = [&model, view] {
    const QSignalBlocker block(view);
    QStringList items;
    for (const std::string& item : model.items()) items << QString::fromStdString(item);
    QStringList shown;
    for (int i = 0; i < view->count(); ++i) shown << view->itemText(i);
    // The list is rebuilt only when it differs from the model's.
    if (shown != items) {
      view->clear();
      view->addItems(items);
    }
    // The order matters: choosing an index also replaces the shown text with that item's, so the
    // model's own text is put in afterwards, where it differs.
    view->setCurrentIndex(model.listIndex());
    const QString text = QString::fromStdString(model.text());
    if (view->currentText() != text) view->setEditText(text);
  };
  refresh();
  model.subscribe(refresh);
  // This signal comes only from a user's choice, also when the same item is chosen again, and not
  // from setting the index in the refresh.
  QObject::connect(view, &QComboBox::activated, view, [&model, refresh](int index) {
    model.choose(index);
    refresh();
  });
  if (model.editable()) {
    QObject::connect(view->lineEdit(), &QLineEdit::textEdited, view,
                     [&model](const QString& text) { model.setText(text.toStdString()); });
  }
  FollowPlacement(model, view);
  return view;
}

QWidget* MakeView(Lamp& model, QWidget* parent) {
  auto* view = new LampView(model, parent);
  // The colour is read from the model while painting, so asking for a repaint is enough.
  model.subscribe([view] { view->update(); });
  FollowPlacement(model, view);
  return view;
}

QWidget* MakePanelView(PictureBox& model, Color color, QWidget* parent) {
  auto* view = new QWidget(parent);
  // Without this a plain child widget leaves its background unpainted, and the palette colour set
  // below would not show.
  view->setAutoFillBackground(true);
  QPalette palette = view->palette();
  palette.setColor(QPalette::Window, ToQColor(color));
  view->setPalette(palette);
  FollowPlacement(model, view);
  return view;
}

}  // namespace sv::ui
