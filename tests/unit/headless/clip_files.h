// Generated CW recordings in a scratch folder, for the tests of the commands without a window.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "cwgen/cw_generator.h"
#include "cwgen/wav_writer.h"

namespace sv {

class ClipFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("headless_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Keyed text at 48000 Hz with 1.5 s of silence first: decode mode holds its input for its
  // first second.
  static std::vector<int16_t> Keyed(const std::string& text, double wpm, double pitchHz,
                                    double levelDbfs = -6) {
    cwgen::Options options;
    options.wpm = wpm;
    options.pitchHz = pitchHz;
    options.levelDbfs = levelDbfs;
    options.leadInMs = 1500;
    return cwgen::Generate(text, options);
  }

  // Adds a steady sine of `hz` at `levelDbfs` peak.
  static void AddCarrier(std::vector<int16_t>& samples, double hz, double levelDbfs) {
    const double amplitude = 32767 * std::pow(10, levelDbfs / 20);
    for (size_t i = 0; i < samples.size(); ++i) {
      const double v =
          samples[i] + amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / 48000);
      samples[i] = static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
    }
  }

  std::string writeWav(const std::string& name, const std::vector<int16_t>& samples) const {
    const std::string file = path(name);
    EXPECT_TRUE(cwgen::WriteWav(file, samples, 48000));
    return file;
  }

  static std::string Contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir_;
};

// The decoded characters without the separators the word handling writes.
inline std::string Stream(const std::string& text) {
  std::string stream;
  for (char c : text)
    if (c != ' ' && c != '_' && c != '\n') stream += c;
  return stream;
}

}  // namespace sv
