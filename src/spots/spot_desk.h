// The spot server's logic without its sockets: the clients' sessions, the last spots for sh/dx,
// and who gets a new spot. The socket shell only moves bytes and closes what it is told to.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "spots/cluster_session.h"

namespace sv {

constexpr size_t kMostClients = 8;

class SpotDesk {
 public:
  SpotDesk(SpotDialect dialect, std::string node) : dialect_(dialect), node_(std::move(node)) {}

  struct Opened {
    std::string text;
    bool accepted = false;  // false: send the text, then close
  };
  // A client connected as `id`; at most kMostClients are served at once.
  Opened open(int id);
  ClusterSession::Reply receive(int id, std::string_view bytes);
  void close(int id) { sessions_.erase(id); }

  // A new spot line: kept for sh/dx and returned with the clients that get it (the logged-in).
  std::vector<int> publish(const std::string& line);

  void setSettReply(std::string reply) { settReply_ = std::move(reply); }
  size_t clients() const { return sessions_.size(); }
  size_t loggedIn() const;

 private:
  SpotDialect dialect_;
  std::string node_;
  std::map<int, ClusterSession> sessions_;
  std::deque<std::string> recent_;
  std::string settReply_;
};

}  // namespace sv
