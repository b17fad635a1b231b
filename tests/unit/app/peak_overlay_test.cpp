#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app_rig.h"

namespace sv {
namespace {

class PeakOverlay : public ::testing::Test, public AppRig {
 protected:
  // One block of a 1000 Hz tone (bin 85.33 at 4096 samples and 48000 Hz) through the loop;
  // the texts the plot was given meanwhile.
  std::vector<std::string> textsOfABlock() {
    std::vector<int16_t> block(4096);
    for (size_t i = 0; i < block.size(); ++i)
      block[i] = static_cast<int16_t>(16384 * std::sin(2 * M_PI * 1000.0 * i / 48000));
    picture1.forgetCalls();
    EXPECT_TRUE(wave.deliver(block));
    EXPECT_TRUE(app.ProcessPass());
    std::vector<std::string> texts;
    for (const CanvasCall& call : picture1.callsOf(CanvasCall::Kind::Text))
      texts.push_back(call.text);
    return texts;
  }
};

TEST_F(PeakOverlay, ShowsTheTonesFrequencyOnlyWhenChecked) {
  startUp();
  EXPECT_TRUE(textsOfABlock().empty());

  form.chkPeak.setValue(1);
  const auto texts = textsOfABlock();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NEAR(std::stod(texts[0]), 1000, 48000.0 / 4096 / 4) << texts[0];
  EXPECT_NE(texts[0].find(" Hz  "), std::string::npos) << texts[0];
}

TEST_F(PeakOverlay, LeavesTheDecoderDisplayAlone) {
  startUp();
  form.chkPeak.setValue(1);
  form.DCW.click();
  EXPECT_TRUE(textsOfABlock().empty());
}

}  // namespace
}  // namespace sv
