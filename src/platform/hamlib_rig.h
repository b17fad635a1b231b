// The rig through Hamlib: rigctld at host:port (Hamlib's network rig model) or a rig model on a
// serial device. A worker thread opens the rig, reads the dial frequency, the mode and, where
// the rig reports it, the CW pitch about once a second, and keeps the last reading; a rig that
// does not answer is tried again every second, so the service comes back by itself when the rig
// or rigctld does. The window's thread only ever reads the last reading.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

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
  void run();
  // Waits up to a second, or until the target changes or the rig is closed; false on close.
  bool pause(uint64_t generation);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  RigTarget target_;
  uint64_t generation_ = 0;  // counts the targets followed
  RigStatus status_;
  bool closing_ = false;
  std::thread worker_;
};

}  // namespace sv
