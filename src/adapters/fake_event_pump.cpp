/*
 * Counts or records each request before running onDispatch, so the action already sees its own
 * dispatch counted.
 */
#include "adapters/fake_event_pump.h"

namespace sv {

void FakeEventPump::dispatchPending() {
  ++pendingDispatches_;
  if (onDispatch) onDispatch();
}

void FakeEventPump::waitForEvent() {
  ++waits_;
  if (onDispatch) onDispatch();
}

void FakeEventPump::dispatchFor(int ms) {
  timedDispatches_.push_back(ms);
  if (onDispatch) onDispatch();
}

}  // namespace sv
