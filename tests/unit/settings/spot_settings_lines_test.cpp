#include <gtest/gtest.h>

#include "adapters/fake_dialogs.h"
#include "settings/settings_file.h"

namespace sv {
namespace {

struct Window {
  MainForm form;
  int16_t DeviceIndex = 0;
  bool FreqLock = false;
  FakeWindowHost host;
  SpotForm spots;
  // The target refers to the members above, so later changes to them show in the text; a copied
  // Window would still point at the original's members.
  SettingsTarget target{form, DeviceIndex, FreqLock, host, spots};
};

// Every line, the last one included, must end in "\r\n", since the next start is taken from that
// position. Empty lines are kept, so indices stay true to line numbers.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(SpotSettingsLines, EveryBoxReadsBackFromItsOwnLine) {
  Window saved;
  SpotForm& s = saved.spots;
  s.cboRig.select(2);
  s.txtRigHost.setText("shack-pc:4533");
  s.txtRigModel.setText("30\r\n73");  // a line end cannot be kept either
  s.txtRigDevice.setText("/dev/serial/by-id/usb-FTDI,port0");  // the comma cannot be kept
  s.txtRigSpeed.setText("19200");
  s.txtCwPitch.setText("700");
  s.txtDialKhz.setText("7025.5");
  s.cboDialMode.select(3);
  s.chkSpotServer.setValue(1);
  s.txtSpotPort.setText("7373");
  s.chkAllowOthers.setValue(1);
  s.cboDialect.select(1);
  s.txtOwnCall.setText("DL1ABC");
  s.chkLogSpots.setValue(1);
  s.txtRespotMinutes.setText("5");
  const std::string text = SettingsText(saved.target);
  const std::vector<std::string> lines = LinesOf(text);
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(lines[37], " 2 ");
  EXPECT_EQ(lines[49], "DL1ABC");

  Window restored;
  ApplySettings(text, restored.target);
  const SpotForm& r = restored.spots;
  EXPECT_EQ(r.cboRig.listIndex(), 2);
  EXPECT_EQ(r.txtRigHost.text(), "shack-pc:4533");
  // A line end or comma inside a text would split it into two fields and shift all later ones, so
  // writing drops these characters and joins what is left.
  EXPECT_EQ(r.txtRigModel.text(), "3073");
  EXPECT_EQ(r.txtRigDevice.text(), "/dev/serial/by-id/usb-FTDIport0");
  EXPECT_EQ(r.txtRigSpeed.text(), "19200");
  EXPECT_EQ(r.txtCwPitch.text(), "700");
  EXPECT_EQ(r.txtDialKhz.text(), "7025.5");
  // Lists are stored by index, so checking the text also pins the order of the entries: index 3
  // must stay LSB.
  EXPECT_EQ(r.cboDialMode.text(), "LSB");
  EXPECT_TRUE(r.chkSpotServer.checked());
  EXPECT_EQ(r.txtSpotPort.text(), "7373");
  EXPECT_TRUE(r.chkAllowOthers.checked());
  EXPECT_EQ(r.cboDialect.text(), "RBN Aggregator");
  EXPECT_EQ(r.txtOwnCall.text(), "DL1ABC");
  EXPECT_TRUE(r.chkLogSpots.checked());
  EXPECT_EQ(r.txtRespotMinutes.text(), "5");
  EXPECT_EQ(SettingsText(restored.target), text);
}

TEST(SpotSettingsLines, AnOlderFileOrABadFieldLeavesThePanelAsDesigned) {
  Window designed;
  const std::vector<std::string> lines = LinesOf(SettingsText(designed.target));
  // A file of the 32 lines before the Skimmer window's; one with the Skimmer window's lines; one
  // with list entries and boxes beyond their range.
  std::string older;
  for (size_t i = 0; i < 32; ++i) older += lines[i] + "\r\n";
  std::string skimmer = older + " 1 \r\n 100 \r\n 200 \r\n 3000 \r\n 2000 \r\n";
  std::string damaged = skimmer;
  for (size_t i = 37; i < lines.size(); ++i)
    damaged += (i == 37 ? " 7 " : i == 44 ? "-1 " : i == 45 ? " 2 " : lines[i]) + "\r\n";
  // Only the lines from 38 on are compared, because two of the files change the Skimmer lines
  // before them.
  const std::vector<std::string> spotLines(lines.begin() + 37, lines.end());
  for (const std::string& file : {older, skimmer, damaged}) {
    Window window;
    ApplySettings(file, window.target);
    const std::vector<std::string> read = LinesOf(SettingsText(window.target));
    EXPECT_EQ(std::vector<std::string>(read.begin() + 37, read.end()), spotLines);
  }
}

}  // namespace
}  // namespace sv
