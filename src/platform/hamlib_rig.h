// The rig through Hamlib: rigctld at host:port (Hamlib's network rig model) or a rig model on a
// serial device. A worker thread opens the rig, reads the dial frequency, the mode and, where
// the rig reports it, the CW pitch about once a second, and keeps the last reading; a rig that
// does not answer is tried again every second, so the service comes back by itself when the rig
// or rigctld does. The window's thread only ever reads the last reading, and closing waits for
// the worker to close the rig for two seconds at most: a rig that hangs (a rigctld host that is
// down can hold a connect for minutes) is left to the worker, which ends by itself.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "spots/rig_port.h"

namespace sv {

class HamlibRig : public RigPort {
 public:
  HamlibRig();
  ~HamlibRig() override;
  HamlibRig(const HamlibRig&) = delete;
  HamlibRig& operator=(const HamlibRig&) = delete;

  void follow(const RigTarget& target) override;
  RigStatus status() const override;

 private:
  // What the window's thread and the worker share; the worker keeps it alive until it ends.
  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    RigTarget target;
    uint64_t generation = 0;  // counts the targets followed
    RigStatus status;
    bool closing = false;
    bool ended = false;  // the worker has closed the rig and returned
  };
  static void Run(std::shared_ptr<Shared> shared);

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace sv
