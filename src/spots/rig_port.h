// The rig as the spot service sees it: where to find it, and what it last said. The adapter
// polls the rig on a thread of its own, so that a rig that does not answer never holds up the
// window; status() only reads what the last poll found.
#pragma once

#include <optional>
#include <string>

#include "spots/rig_reading.h"

namespace sv {

struct RigTarget {
  enum class Kind { None, Rigctld, Model } kind = Kind::None;
  std::string address = "localhost:4532";  // rigctld's host:port
  int model = 0;                           // Hamlib's rig model number
  std::string device;                      // serial device of a rig model
  int baud = 9600;
  bool operator==(const RigTarget&) const = default;
};

struct RigStatus {
  std::optional<DialReading> dial;  // set while the rig answers
  std::string message;              // what is wrong while it does not, in the user's words
};

class RigPort {
 public:
  virtual ~RigPort() = default;
  // Starts following `target` (none stops); the same target again changes nothing.
  virtual void follow(const RigTarget& target) = 0;
  virtual RigStatus status() const = 0;
};

}  // namespace sv
