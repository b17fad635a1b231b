/*
 * Turns a client's raw bytes into replies: receive() strips telnet negotiation, gathers printable
 * characters into a line and hands each finished line to answer(), which appends to one shared
 * Reply. Until a call sign is accepted, lines go to the login check; after that they are matched
 * as commands. The parsing state lives in members, so a line or a negotiation may be split at any
 * byte between calls.
 */
#include "spots/cluster_session.h"

#include <algorithm>

namespace sv {

namespace {

constexpr unsigned char kIac = 255, kSb = 250, kSe = 240, kWill = 251, kDont = 254;

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Uppered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), Upper);
  return out;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

bool IsLoginCall(std::string_view text) {
  if (text.empty() || text.size() > 12) return false;
  // Slashes alone, such as "//", pass the character test below but name nobody, so at least one
  // letter or digit is required.
  bool alphanumeric = false;
  for (const char c : text) {
    const bool letterOrDigit =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && c != '/') return false;
    alphanumeric = alphanumeric || letterOrDigit;
  }
  return alphanumeric;
}

ClusterSession::ClusterSession(SpotDialect dialect, std::string node)
    : dialect_(dialect), node_(std::move(node)) {}

std::string ClusterSession::greeting() const {
  return "Hello, this is " + node_ +
         ", the Sonavista CW skimmer's spot server.\r\n"
         "Please enter your callsign: ";
}

std::string ClusterSession::prompt() const {
  return call_ + " de " + node_ + " >\r\n";
}

ClusterSession::Reply ClusterSession::receive(std::string_view bytes,
                                              const SessionContext& context) {
  Reply reply;
  for (const char byte : bytes) {
    // After bye, whatever else the client sends is ignored, in this call and in later ones.
    if (closed_) break;
    const auto b = static_cast<unsigned char>(byte);
    // Telnet negotiation (some clients send it on any port) is dropped, never answered.
    switch (telnet_) {
      case Telnet::Data:
        break;
      case Telnet::Command:
        // WILL, WONT, DO and DONT (251 to 254) are followed by one option byte, while SB opens a
        // run that lasts until IAC SE. Other commands end here, including a doubled IAC, which is
        // thus dropped too.
        telnet_ = b >= kWill && b <= kDont ? Telnet::Option : b == kSb ? Telnet::Sub : Telnet::Data;
        continue;
      case Telnet::Option:
        telnet_ = Telnet::Data;
        continue;
      case Telnet::Sub:
        if (b == kIac) telnet_ = Telnet::SubCommand;
        continue;
      case Telnet::SubCommand:
        telnet_ = b == kSe ? Telnet::Data : Telnet::Sub;
        continue;
    }
    if (b == kIac) {
      telnet_ = Telnet::Command;
      continue;
    }
    // CR LF is one line end: the LF after a CR gets no second answer. A lone CR or a lone LF ends
    // a line as well.
    const bool lfAfterCr = byte == '\n' && lastWasCr_;
    lastWasCr_ = byte == '\r';
    if (byte == '\r' || byte == '\n') {
      if (!lfAfterCr) answer(line_, context, reply);
      line_.clear();
      lineBytes_ = 0;
      continue;
    }
    // NUL is skipped because telnet may send it after a CR. Past the limit bytes are dropped, yet
    // the cut line is still answered at its end.
    if (byte == '\0' || lineBytes_ >= kLongestInputLine) continue;
    ++lineBytes_;
    if (b >= 0x20 && b < 0x7f) line_ += byte;
  }
  return reply;
}

void ClusterSession::answer(std::string_view line, const SessionContext& context, Reply& reply) {
  line = Trimmed(line);
  if (!loggedIn()) {
    // An empty line before login gets no reply; after login it brings a fresh prompt.
    if (line.empty()) return;
    if (!IsLoginCall(line)) {
      reply.text +=
          "That is not a call sign: letters, digits and / only, at most 12.\r\n"
          "Please enter your callsign: ";
      return;
    }
    // Filling call_ is what makes loggedIn() true, so the next line is read as a command.
    call_ = Uppered(line);
    reply.text += "Welcome " + call_ +
                  ". Spots follow as the skimmer hears them; "
                  "sh/dx shows the last " +
                  std::to_string(kRecentSpots) + ", bye ends.\r\n";
    reply.text += prompt();
    return;
  }
  if (line.empty()) {
    reply.text += prompt();
    return;
  }
  const std::string command = Uppered(line);
  if (command == "BYE" || command == "QUIT" || command == "Q") {
    reply.text += "73 de " + node_ + "\r\n";
    reply.close = true;
    closed_ = true;
    return;
  }
  if (command == "SH/DX" || command == "SHOW/DX" || command == "SH DX" || command == "SHOW DX") {
    // Newest first, as clusters list them.
    const auto& spots = context.recentSpots;
    // With 25 spots held, 20 are shown, from index 24 down to 5.
    const size_t shown = std::min(spots.size(), kRecentSpots);
    for (size_t i = 0; i < shown; ++i) reply.text += spots[spots.size() - 1 - i] + "\r\n";
    reply.text += prompt();
    return;
  }
  // This reply carries no prompt. In the other dialect the command falls through to the refusal
  // below.
  if (command == "SKIMMER/SETT" && dialect_ == SpotDialect::Aggregator) {
    reply.text += context.settReply + "\r\n";
    return;
  }
  reply.text += "Sorry, that command is not known here: sh/dx shows the last spots, bye ends.\r\n";
  reply.text += prompt();
}

}  // namespace sv
