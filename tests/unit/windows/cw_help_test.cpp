/*
 * Checks the fixed CW help text and the window that shows it. The text is tested as data first,
 * for its line count and the order of its topics, then through CwHelpWindow, where an edit lasts
 * only until the window is closed.
 */
#include "windows/cw_help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace sv {
namespace {

TEST(CwHelpText, HasFortyTwoLinesOnTheTopicsInTheirOrder) {
  const std::string text = kCwHelpText;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 42);
  EXPECT_EQ(text.back(), '\n');
  // One word that belongs to each topic, in the order of the topics.
  size_t at = 0;
  // Each search starts where the previous topic was found, so a topic that moved ahead of its
  // predecessor is not found and the loop stops there.
  for (const char* topic :
       {"Spectrum Help", "\"Decode CW\" sets", "dB/div", "red line", "\"Sync\"", "\"Lock Speed\"",
        "\"Lock Freq\"", "right click it", "\"Filter\"", "\"Freeze\"", "S p a c e", "\"AGC\"",
        "In Setup:", "\"Gather\"", "\"Seperate\"", "\"Slow CPU\"", "\"Alt Decode Setup\""}) {
    const size_t found = text.find(topic, at);
    ASSERT_NE(found, std::string::npos) << topic << " after offset " << at;
    at = found;
  }
}

TEST(CwHelpWindow, EveryOpeningShowsTheFixedTextAgain) {
  CwHelpWindow help;
  help.HP_Click();
  EXPECT_TRUE(help.form.CWHelpF.visible());
  EXPECT_EQ(help.form.Text1.text(), kCwHelpText);

  help.form.Text1.setText("edited");
  help.HP_Click();  // already open: the edit stays
  EXPECT_EQ(help.form.Text1.text(), "edited");

  help.form.Command1.click();  // "Close"
  EXPECT_FALSE(help.form.CWHelpF.visible());
  help.HP_Click();
  EXPECT_EQ(help.form.Text1.text(), kCwHelpText);
}

}  // namespace
}  // namespace sv
