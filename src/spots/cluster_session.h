// One telnet client of the spot server, as a pure state machine: bytes in, text out. The
// protocol is the small one loggers expect of a DX cluster or a skimmer: a greeting and
// "Please enter your callsign:", a call sign (letters, digits and "/", at most 12 characters;
// anything else is asked again), a prompt, then spot lines as they come and three commands:
// bye (or quit), sh/dx (the last 20 spots) and, for the Reverse Beacon Network's Aggregator,
// SKIMMER/SETT. Nothing a client sends changes a setting or is written back to it, and an input
// line is cut at 256 bytes.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "spots/spot_line.h"

namespace sv {

constexpr size_t kLongestInputLine = 256;
constexpr size_t kRecentSpots = 20;

// What the server knows that a command may show.
struct SessionContext {
  const std::deque<std::string>& recentSpots;  // newest last, without line ends
  std::string settReply;                       // the SKIMMER/SETT answer
};

class ClusterSession {
 public:
  // `node` is how the server names itself in the prompt ("DL1ABC-#").
  ClusterSession(SpotDialect dialect, std::string node);

  // The first text a client gets: the greeting and the call-sign question.
  std::string greeting() const;

  struct Reply {
    std::string text;    // to send, CR LF line ends
    bool close = false;  // close the connection once the text is sent
  };
  // Takes the bytes a client sent; answers every complete line in them.
  Reply receive(std::string_view bytes, const SessionContext& context);

  bool loggedIn() const { return !call_.empty(); }
  const std::string& call() const { return call_; }

 private:
  void answer(std::string_view line, const SessionContext& context, Reply& reply);
  std::string prompt() const;

  SpotDialect dialect_;
  std::string node_;
  std::string call_;
  std::string line_;      // the line being received, printable characters only
  size_t lineBytes_ = 0;  // its length as sent, to cut it at kLongestInputLine
  // Where the client is in a telnet negotiation: IAC, its option byte, a subnegotiation.
  enum class Telnet { Data, Command, Option, Sub, SubCommand } telnet_ = Telnet::Data;
  bool lastWasCr_ = false;
  bool closed_ = false;
};

// A call sign a client may log in with: 1 to 12 letters, digits and "/", with at least one
// letter or digit.
bool IsLoginCall(std::string_view text);

}  // namespace sv
