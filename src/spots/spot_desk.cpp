/*
 * Keeps a session per client id and hands each incoming chunk of bytes to that client's session,
 * together with the recent spot lines and SETT reply that all sessions share.
 */
#include "spots/spot_desk.h"

namespace sv {

SpotDesk::Opened SpotDesk::open(int id) {
  if (sessions_.size() >= kMostClients)
    return {"Sorry, " + std::to_string(kMostClients) +
                " clients are connected already; please try again later.\r\n",
            false};
  // An id that already has a session keeps it: try_emplace changes nothing, so the greeting comes
  // back with accepted false.
  const auto [session, added] = sessions_.try_emplace(id, dialect_, node_);
  return {session->second.greeting(), added};
}

ClusterSession::Reply SpotDesk::receive(int id, std::string_view bytes) {
  const auto session = sessions_.find(id);
  if (session == sessions_.end()) return {{}, true};
  return session->second.receive(bytes, SessionContext{recent_, settReply_});
}

size_t SpotDesk::loggedIn() const {
  size_t count = 0;
  for (const auto& [id, session] : sessions_) count += session.loggedIn() ? 1 : 0;
  return count;
}

std::vector<int> SpotDesk::publish(const std::string& line) {
  recent_.push_back(line);
  // One line enters per call, so dropping the oldest one is enough to hold the limit.
  if (recent_.size() > kRecentSpots) recent_.pop_front();
  std::vector<int> to;
  for (const auto& [id, session] : sessions_)
    if (session.loggedIn()) to.push_back(id);
  return to;
}

}  // namespace sv
