// An event pump without a window system: it records what it was asked to do and runs an
// optional action for each dispatch, so tests can check who yielded and let "events" happen.
#pragma once

#include <functional>
#include <vector>

#include "core/ports.h"

namespace sv {

class FakeEventPump : public EventPump {
 public:
  void dispatchPending() override;
  void waitForEvent() override;
  void dispatchFor(int ms) override;

  // Run at every dispatch of any kind: the pending events of the test.
  std::function<void()> onDispatch;

  int pendingDispatches() const { return pendingDispatches_; }
  int waits() const { return waits_; }
  // The durations passed to dispatchFor, in order.
  const std::vector<int>& timedDispatches() const { return timedDispatches_; }

 private:
  int pendingDispatches_ = 0;
  int waits_ = 0;
  std::vector<int> timedDispatches_;
};

}  // namespace sv
