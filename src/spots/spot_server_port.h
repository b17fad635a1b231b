// The spot server as the spot service sees it; the adapter owns the sockets and a SpotDesk.
#pragma once

#include <cstddef>
#include <string>

#include "spots/spot_line.h"

namespace sv {

struct ServerSetup {
  int port = 7300;
  bool allowOthers = false;  // listen on all addresses, not only on 127.0.0.1
  SpotDialect dialect = SpotDialect::Cluster;
  std::string node = "NOCALL-#";
  bool operator==(const ServerSetup&) const = default;
};

class SpotServerPort {
 public:
  virtual ~SpotServerPort() = default;
  // Listens as `setup` says, dropping the clients of an earlier setup; empty or why it cannot.
  virtual std::string start(const ServerSetup& setup) = 0;
  virtual void stop() = 0;
  // Sends a spot line (without line end) to every logged-in client and keeps it for sh/dx.
  virtual void publish(const std::string& line) = 0;
  virtual void setSettReply(const std::string& reply) = 0;
  // The clients logged in, that get the spots.
  virtual size_t clients() const = 0;
};

}  // namespace sv
