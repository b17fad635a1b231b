// The yield of the processing loop over Qt's event dispatcher.
#pragma once

#include "core/ports.h"

namespace sv {

class QtEventPump : public EventPump {
 public:
  void dispatchPending() override;
  // Sleeps until an event arrives (audio data, input, a timer), so an idle loop costs nothing.
  void waitForEvent() override;
  void dispatchFor(int ms) override;
};

}  // namespace sv
