/*
 * Feeds bytes to a SpotDesk as network reads would deliver them, without a socket, and checks the
 * text it answers. A client is opened under an id, sends its call to log in, and from then on is
 * among the ids that publish returns and can give commands. Client gathers the replies of
 * successive reads, so tests clear what it got before the step they judge. The rule for a login
 * call is also checked directly, in a table at the end.
 */
#include <gtest/gtest.h>

#include "spots/spot_desk.h"

namespace sv {
namespace {

// Stands for one connection. It refers to the desk of the fixture and must not outlive it; closed
// stays set once any reply has asked to close.
struct Client {
  SpotDesk& desk;
  int id;
  std::string got;
  bool closed = false;
  void send(std::string_view bytes) {
    const ClusterSession::Reply reply = desk.receive(id, bytes);
    got += reply.text;
    closed = closed || reply.close;
  }
};

struct Desk : ::testing::Test {
  SpotDesk desk{SpotDialect::Cluster, "DL1ABC-#"};
  Client connect(int id) {
    const SpotDesk::Opened opened = desk.open(id);
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(opened.accepted);
    return {desk, id, opened.text};
  }
};

TEST_F(Desk, GreetsAsksTheCallAndAsksAgainUntilItIsOne) {
  Client client = connect(1);
  EXPECT_NE(client.got.find("Please enter your callsign:"), std::string::npos);
  // These fail on the hyphen, on a length of 13 characters, on having nothing but slashes, and on
  // characters no call contains.
  for (const char* bad : {"G4XYZ-1\r\n", "DL1ABCDEFGHIJ\r\n", "///\r\n", "rm -rf /\r\n"}) {
    SCOPED_TRACE(bad);
    client.got.clear();
    client.send(bad);
    EXPECT_NE(client.got.find("Please enter your callsign:"), std::string::npos);
    EXPECT_EQ(client.got.find(bad), std::string::npos);  // never echoed
  }
  EXPECT_TRUE(desk.publish("DX de one").empty());  // not logged in: no spots
  client.got.clear();
  // The call is typed in small letters and must come back in capitals.
  client.send("ea8/g4xyz/p\r\n");
  EXPECT_NE(client.got.find("EA8/G4XYZ/P de DL1ABC-# >"), std::string::npos);
  // publish returns the ids that are to be sent the line, so the client appears only now that it
  // is logged in.
  EXPECT_EQ(desk.publish("DX de two"), std::vector<int>{1});
}

TEST_F(Desk, ShowDxSendsTheLastTwentyNewestFirst) {
  Client client = connect(1);
  client.send("G4XYZ\n");
  for (int i = 0; i < 25; ++i) desk.publish("spot " + std::to_string(i));
  client.got.clear();
  client.send("sh/dx\r\n");
  // Position 0 means that nothing comes before the newest spot. Of spots 0 to 24 the last twenty
  // are 24 down to 5, so 4 is the first left out.
  EXPECT_EQ(client.got.find("spot 24\r\nspot 23\r\n"), 0u);
  EXPECT_NE(client.got.find("spot 5\r\n"), std::string::npos);
  EXPECT_EQ(client.got.find("spot 4\r\n"), std::string::npos);
}

TEST_F(Desk, ByeAndQuitClose) {
  for (const char* command : {"bye\r\n", "QUIT\n"}) {
    Client client = connect(1);
    client.send("G4XYZ\r\n");
    client.send(command);
    EXPECT_TRUE(client.closed) << command;
    EXPECT_NE(client.got.find("73 de DL1ABC-#"), std::string::npos);
    // Frees id 1, which the second round opens again.
    desk.close(1);
  }
}

TEST_F(Desk, AnUnknownCommandGetsOneLineAndNoEcho) {
  Client client = connect(1);
  client.send("G4XYZ\r\n");
  client.got.clear();
  client.send("set/name <script>\r\n");
  EXPECT_NE(client.got.find("not known"), std::string::npos);
  EXPECT_EQ(client.got.find("script"), std::string::npos);
  EXPECT_FALSE(client.closed);
  // The Aggregator's question is no command of the cluster dialect.
  client.got.clear();
  client.send("SKIMMER/SETT\r\n");
  EXPECT_NE(client.got.find("not known"), std::string::npos);
}

TEST_F(Desk, LinesArriveInPiecesAndInOneRead) {
  Client client = connect(1);
  // The reads break inside the call, between CR and LF and inside a command, and the last one
  // carries the end of one line and another whole line.
  client.send("G4");
  client.send("XYZ\r");
  client.send("\nsh/d");
  client.send("x\r\nbye\r\n");
  EXPECT_NE(client.got.find("G4XYZ de DL1ABC-# >"), std::string::npos);
  EXPECT_TRUE(client.closed);
}

TEST_F(Desk, AnOverLongLineIsCutAt256Bytes) {
  Client client = connect(1);
  // 256 bytes of a call that is too long, then more: one answer, asked again once.
  client.send(std::string(5000, 'A') + "\r\n");
  // Counts how often the prompt occurs; each search starts one character after the last find.
  size_t asked = 0;
  for (size_t at = 0; (at = client.got.find("Please enter", at)) != std::string::npos; ++at)
    ++asked;
  EXPECT_EQ(asked, 2u);  // the greeting's and one for the long line
  // The cut keeps a line's start: "bye" after 300 blanks lies beyond it and is no command.
  client.send("G4XYZ\r\n");
  client.got.clear();
  client.send(std::string(300, ' ') + "bye\r\n");
  EXPECT_FALSE(client.closed);
}

TEST_F(Desk, TelnetNegotiationIsDropped) {
  Client client = connect(1);
  // IAC WILL NAWS, IAC DO ECHO, a subnegotiation with a printable option value, then the call.
  using namespace std::literals;
  // The sv suffix keeps the whole length, since the text holds a zero byte at which a plain C
  // string would end. XTERM is printable but lies inside the subnegotiation, so it must not become
  // part of the call.
  client.send("\xff\xfb\x1f\xff\xfd\x01\xff\xfa\x18\x00XTERM\xff\xf0G4XYZ\r\n"sv);
  EXPECT_NE(client.got.find("G4XYZ de DL1ABC-# >"), std::string::npos);
}

TEST_F(Desk, TheNinthClientIsRefused) {
  for (int id = 1; id <= 8; ++id) connect(id);
  const SpotDesk::Opened ninth = desk.open(9);
  EXPECT_FALSE(ninth.accepted);
  EXPECT_NE(ninth.text.find("8 clients"), std::string::npos);
  // Any client that leaves makes room, not just the last to come.
  desk.close(3);
  EXPECT_TRUE(desk.open(9).accepted);
}

TEST(AggregatorDesk, AnswersSkimmerSett) {
  SpotDesk desk(SpotDialect::Aggregator, "DL1ABC-#");
  desk.setSettReply("SETT: vlNormal 14000.0-14048.0");
  desk.open(1);
  // Login and question arrive in one read. The line end sought before SETT shows that the answer
  // starts a line of its own after the login's text.
  const std::string reply = desk.receive(1, "DL1ABC\r\nSKIMMER/SETT\r\n").text;
  EXPECT_NE(reply.find("\r\nSETT: vlNormal 14000.0-14048.0\r\n"), std::string::npos);
}

TEST(LoginCall, Table) {
  // VK2/G4XYZ/MM has 12 characters and passes; with one more, in the table below, it is refused.
  for (const char* good : {"G4XYZ", "EA8/DL1ABC", "DL1ABC/P", "K1A", "9A1A", "VK2/G4XYZ/MM"})
    EXPECT_TRUE(IsLoginCall(good)) << good;
  for (const char* bad : {"", "/", "G4XYZ-2", "G4 XYZ", "VK2/G4XYZ/MMX", "G4XYZ\x01", "Ä"})
    EXPECT_FALSE(IsLoginCall(bad)) << bad;
}

}  // namespace
}  // namespace sv
