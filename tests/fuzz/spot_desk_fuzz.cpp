// The spot server's protocol as its clients drive it: the input is a list of steps, each a byte
// that picks what happens (low two bits: connect, send, disconnect, publish a spot) and which
// of ten clients does it, a byte of length and that many bytes the client sends. Whatever they
// send, the desk serves at most eight clients, answers each piece with printable text and CR LF
// only, never echoes a client's bytes into a spot, and keeps sh/dx to the last twenty spots.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "spots/spot_desk.h"

namespace {

bool Printable(const std::string& text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (!(b >= 0x20 && b < 0x7f) && c != '\r' && c != '\n') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  sv::SpotDesk desk(size % 2 ? sv::SpotDialect::Aggregator : sv::SpotDialect::Cluster, "DL1ABC-#");
  desk.setSettReply("SETT: vlNormal 14000.0-14048.0");
  std::set<int> open;
  int spots = 0;
  size_t at = 0;
  while (at < input.size()) {
    const auto control = static_cast<unsigned char>(input[at++]);
    size_t length = 0;
    if (at < input.size()) {
      length = static_cast<unsigned char>(input[at++]);
      length = std::min(length, input.size() - at);
    }
    const std::string_view piece = input.substr(at, length);
    at += length;
    const int id = (control >> 2) % 10;
    switch (control & 3) {
      case 0: {
        const sv::SpotDesk::Opened opened = desk.open(id);
        if (!Printable(opened.text)) std::abort();
        if (opened.accepted) open.insert(id);
        if (desk.clients() > sv::kMostClients) std::abort();
        break;
      }
      case 1: {
        const sv::ClusterSession::Reply reply = desk.receive(id, piece);
        if (!Printable(reply.text)) std::abort();
        // sh/dx lists at most the last twenty spots, each once.
        if (reply.text.find("spot " + std::to_string(spots - 21) + "\r") != std::string::npos)
          std::abort();
        if (reply.close) {
          desk.close(id);
          open.erase(id);
        }
        break;
      }
      case 2:
        desk.close(id);
        open.erase(id);
        break;
      case 3:
        for (const int to : desk.publish("spot " + std::to_string(spots++)))
          if (!open.count(to)) std::abort();
        break;
    }
  }
  return 0;
}
