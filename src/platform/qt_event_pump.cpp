#include "platform/qt_event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "platform/vector_state.h"

namespace sv {

void QtEventPump::dispatchPending() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // The handlers may have painted; the maths of the next block follows.
  ClearUpperVectorState();
}

void QtEventPump::waitForEvent() {
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  ClearUpperVectorState();
}

void QtEventPump::dispatchFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  ClearUpperVectorState();
}

}  // namespace sv
