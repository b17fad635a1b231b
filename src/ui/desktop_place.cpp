/*
 * Converts between a window's outer corner and its client corner, and shifts a client area so that
 * the whole framed window fits a screen. A small event filter reports when a shown window has
 * really appeared, which is when its actual position can be checked.
 */
#include "ui/desktop_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "ui/twips.h"
#include "windows/placement.h"

namespace sv::ui {

QPoint ClientCorner(const Rect& outer) {
  return QPoint(ToPixels(outer.x), ToPixels(outer.y)) + kClientOffset;
}

Rect WithClientCorner(Rect outer, const QPoint& client) {
  // Undoes ClientCorner's offset; width and height pass through unchanged.
  const QPoint corner = client - kClientOffset;
  outer.x = corner.x() * kUnitsPerPixel;
  outer.y = corner.y() * kUnitsPerPixel;
  return outer;
}

QPoint OnDesktop(const QWidget& window, const QRect& client) {
  QMargins frame(kBorderPixels, kBorderPixels + kCaptionPixels, kBorderPixels, kBorderPixels);
  if (window.isVisible()) {
    const QRect outer = window.frameGeometry(), inner = window.geometry();
    // Both rectangles are in screen coordinates, so the gaps between their edges are the real
    // frame. Taking the larger value means a frame reported as zero still leaves the form's
    // border.
    frame.setLeft(std::max(frame.left(), inner.left() - outer.left()));
    frame.setTop(std::max(frame.top(), inner.top() - outer.top()));
    frame.setRight(std::max(frame.right(), outer.right() - inner.right()));
    frame.setBottom(std::max(frame.bottom(), outer.bottom() - inner.bottom()));
  }
  // Qt lists the primary screen first: it takes a window that lies on no screen.
  std::vector<Rect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect a = screen->availableGeometry();
    areas.push_back({double(a.x()), double(a.y()), double(a.width()), double(a.height())});
  }
  const QRect outer = client.marginsAdded(frame);
  const Rect fitted = FitOnScreen(
      {double(outer.x()), double(outer.y()), double(outer.width()), double(outer.height())}, areas);
  // Only the shift found for the outer rectangle is applied: if its top goes from 1000 to 950, the
  // client area moves up 50 too.
  return client.topLeft() + QPoint(int(fitted.x) - outer.x(), int(fitted.y) - outer.y());
}

namespace {

// Watches the widget for each showing and its native window for the exposure that follows.
class PlaceWatcher : public QObject {
 public:
  // The window is the parent and deletes the watcher with itself, so WhenPlaced can drop the
  // pointer.
  PlaceWatcher(QWidget* window, std::function<void()> placed)
      : QObject(window), window_(window), placed_(std::move(placed)) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show) {
      // Changing a window's flags gives it a new native window: follow that one.
      if (QWindow* handle = window_->windowHandle(); handle && handle != handle_) {
        handle_ = handle;
        handle->installEventFilter(this);
      }
      // Exposures also come without a new showing, for instance when a window is uncovered; this
      // flag lets just the first one after a showing count.
      pending_ = true;
    } else if (watched == handle_ && event->type() == QEvent::Expose && pending_ &&
               handle_->isExposed()) {
      // Cleared before the callback, which may move the window and so bring on further exposures
      // that must not run it again.
      pending_ = false;
      placed_();
    }
    // The events are only observed; returning false lets the window handle them as usual.
    return false;
  }

 private:
  QWidget* window_;
  QPointer<QWindow> handle_;
  std::function<void()> placed_;
  bool pending_ = false;
};

}  // namespace

void WhenPlaced(QWidget* window, std::function<void()> placed) {
  new PlaceWatcher(window, std::move(placed));
}

}  // namespace sv::ui
