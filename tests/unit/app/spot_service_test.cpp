// The spot service against a rig and a spot server that only record: heard calls become spots
// at the RF frequency of the dial in use, a rig that stops answering stops the spots and says
// so, the panel's boxes take effect at once, and "Log spots" writes each line to the day's file.
#include "app/spot_service.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app_rig.h"

namespace sv {
namespace {

// A test plays the rig by assigning now, which status() hands out unchanged; target keeps what the
// service last asked to follow.
struct FakeRig : RigPort {
  void follow(const RigTarget& t) override { target = t; }
  RigStatus status() const override { return now; }
  RigTarget target;
  RigStatus now;
};

// An empty refusal means that start succeeds. A test that wants a failure must fill refusal before
// it changes a box that restarts the server.
struct FakeServer : SpotServerPort {
  std::string start(const ServerSetup& s) override {
    ++starts;
    setup = s;
    listening = refusal.empty();
    return refusal;
  }
  void stop() override { listening = false; }
  void publish(const std::string& line) override { lines.push_back(line); }
  void setSettReply(const std::string& reply) override { sett = reply; }
  size_t clients() const override { return 2; }
  ServerSetup setup;
  std::string refusal, sett;
  bool listening = false;
  int starts = 0;
  std::vector<std::string> lines;
};

// The service is declared last so that it is destroyed first, while the form, rig and server it
// was given still exist. The boxes are set before it is made, so the server is already started
// when a test begins. The clock stands at 14:22, which is the 1422Z in the lines.
struct ServiceRig {
  ScratchFolder folder;
  SpotForm form;
  FakeRig rig;
  FakeServer server;
  std::vector<std::string> told;
  std::unique_ptr<SpotService> service;
  ServiceRig() {
    form.txtOwnCall.setText("dl1abc");
    form.chkSpotServer.setValue(1);
    service = std::make_unique<SpotService>(
        form,
        SpotServicePorts{rig, server, [] { return 14 * 60 + 22; },
                         [this](const std::string& text) { told.push_back(text); }},
        folder.path);
  }
  // Speed and level are fixed at 25 WPM and 18 dB, so the spots differ by call, pitch, context and
  // time.
  void hear(const char* call, double pitch, double seconds,
            CallContext context = CallContext::AfterCq) {
    service->heard({pitch, call, context, 25, 18, seconds});
  }
};

TEST(SpotService, WithoutADialNothingIsSpotted) {
  ServiceRig r;
  EXPECT_TRUE(r.server.listening);
  EXPECT_EQ(r.server.setup.node, "DL1ABC-#");
  r.hear("G4XYZ", 900, 1);
  EXPECT_TRUE(r.server.lines.empty());
  EXPECT_NE(r.service->status().find("No dial frequency"), std::string::npos);
  EXPECT_EQ(r.service->rfKhz(900), std::nullopt);
}

TEST(SpotService, TheHandDialGivesTheFrequencyInItsMode) {
  ServiceRig r;
  r.form.txtDialKhz.setText("14025");
  r.hear("G4XYZ", 900, 1);
  // USB adds the whole pitch to the dial, 14025 + 0.9 = 14025.9, while CW first takes off the 600
  // Hz pitch and gives 14025.3.
  r.form.cboDialMode.choose(2);  // USB
  r.hear("K1ABC", 900, 2);
  ASSERT_EQ(r.server.lines.size(), 2u);
  EXPECT_EQ(r.server.lines[0],
            "DX de DL1ABC-#:  14025.3  G4XYZ          CW    18 dB  25 WPM  CQ      1422Z");
  // The prefix "DX de DL1ABC-#:" is 15 characters long, so these eight hold the frequency column
  // with one leading blank. The offset depends on the length of the own call.
  EXPECT_EQ(r.server.lines[1].substr(16, 8), " 14025.9");
  EXPECT_EQ(r.service->rfKhz(900), 14025.9);
}

TEST(SpotService, TheRigsDialWinsAndARigThatStopsAnsweringStopsTheSpots) {
  ServiceRig r;
  r.form.txtDialKhz.setText("7000");  // not used while a rig is chosen
  r.form.cboRig.choose(1);
  EXPECT_EQ(r.rig.target.kind, RigTarget::Kind::Rigctld);
  EXPECT_EQ(r.rig.target.address, "localhost:4532");
  r.rig.now = {DialReading{14025000, RigMode::CW, 700.0}, ""};
  r.service->tick();
  EXPECT_NE(r.service->status().find("Rig: 14025.0 kHz CW."), std::string::npos);
  // The pitch reported by the rig replaces the 600 Hz: 14025 + 0.9 - 0.7 = 14025.2.
  r.hear("G4XYZ", 900, 1);  // the rig's CW pitch of 700 Hz
  r.rig.now = {std::nullopt, "Rig: rigctld at localhost:4532 does not answer."};
  r.service->tick();
  EXPECT_NE(r.service->status().find("does not answer"), std::string::npos);
  // This call must vanish: the 7000 kHz typed by hand does not stand in for a silent rig.
  r.hear("K1ABC", 900, 2);
  // There is no tick() before the next call, so heard() has to read the rig's status itself.
  // Without a pitch from the rig 600 Hz applies again, giving 21025.3.
  r.rig.now = {DialReading{21025000, RigMode::CW, std::nullopt}, ""};
  r.hear("K1ABC", 900, 3);
  ASSERT_EQ(r.server.lines.size(), 2u);
  EXPECT_EQ(r.server.lines[0].substr(16, 8), " 14025.2");
  EXPECT_EQ(r.server.lines[1].substr(16, 8), " 21025.3");
}

TEST(SpotService, TheServerFollowsItsBoxesAndSaysWhyItCannotListen) {
  ServiceRig r;
  // Building the service has already started the server, so restarts are counted from here.
  const int starts = r.server.starts;
  r.form.txtSpotPort.setText("7373");
  EXPECT_EQ(r.server.setup.port, 7373);
  r.form.chkAllowOthers.setValue(1);
  EXPECT_TRUE(r.server.setup.allowOthers);
  r.form.cboDialect.choose(1);
  EXPECT_EQ(r.server.setup.dialect, SpotDialect::Aggregator);
  EXPECT_EQ(r.server.starts, starts + 3);
  r.form.txtCwPitch.setText("650");  // nothing the server cares about: no restart
  EXPECT_EQ(r.server.starts, starts + 3);
  // Set before the port changes, because the change itself triggers the start that returns this
  // text.
  r.server.refusal = "The spot server cannot listen on port 7374: address in use.";
  r.form.txtSpotPort.setText("7374");
  EXPECT_NE(r.service->status().find("address in use"), std::string::npos);
  r.form.txtSpotPort.setText("port");
  EXPECT_NE(r.service->status().find("\"Port\" takes a number"), std::string::npos);
  r.form.chkSpotServer.setValue(0);
  EXPECT_FALSE(r.server.listening);
}

TEST(SpotService, TheAggregatorLearnsTheSkimmedBand) {
  ServiceRig r;
  r.form.txtDialKhz.setText("14025");
  r.service->setAudioBand(300, 2700);  // CW, pitch 600: 14024.7 to 14027.1 kHz
  EXPECT_EQ(r.server.sett, "SETT: vlNormal 14024.7-14027.1");
  r.form.cboDialMode.choose(3);  // LSB turns the band around
  // The band is not set again; the service keeps it and sends it anew when the mode changes. In
  // LSB the highest pitch gives the lowest frequency: 14025 - 2.7 = 14022.3 and 14025 - 0.3 =
  // 14024.7.
  EXPECT_EQ(r.server.sett, "SETT: vlNormal 14022.3-14024.7");
}

TEST(SpotService, LogSpotsAppendsEachLineToTheDaysFile) {
  ServiceRig r;
  r.form.txtDialKhz.setText("14025");
  r.form.chkLogSpots.setValue(1);
  r.hear("G4XYZ", 900, 1);
  r.hear("G4XYZ", 900, 2);  // held back by the re-spot rule: neither served nor logged
  r.hear("K1ABC", 700, 3, CallContext::AfterDe);
  // The service is still alive while the file is read, so each line must have reached the file by
  // the time heard() returns.
  std::ifstream file(r.folder.file(SpotLogName(LocalDate())));
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), r.server.lines.at(0) + "\n" + r.server.lines.at(1) + "\n");
  EXPECT_TRUE(r.told.empty());
}

TEST(SpotService, ARespotTimeSetFromThePanel) {
  ServiceRig r;
  r.form.txtDialKhz.setText("14025");
  r.form.txtRespotMinutes.setText("1");
  r.hear("G4XYZ", 900, 0, CallContext::Plain);
  r.hear("G4XYZ", 900, 59, CallContext::Plain);
  // The minute runs from the spot at 0 s, not from the repeat held back at 59 s; otherwise this
  // call, 2 s later, would be held back too.
  r.hear("G4XYZ", 900, 61, CallContext::Plain);
  EXPECT_EQ(r.server.lines.size(), 2u);
}

}  // namespace
}  // namespace sv
