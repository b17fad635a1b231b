/*
 * Runs IsCallSign over a table of words, calls and other traffic, and compares each answer with
 * the expected one.
 */
#include "skimmer/call_sign.h"

#include <gtest/gtest.h>

#include <string_view>

namespace sv::skimmer {
namespace {

TEST(CallSign, TellsCallsFromTheRestOfTheTraffic) {
  struct Case {
    std::string_view word;
    bool call;
  };
  // Several refused words sit one step from an accepted one and mark the limits: TM100X has three
  // digits and passes, DL12345A has five and fails; /P passes, /X does not; EA8/DL1ABC/P passes, a
  // further /M does not. Lower case is refused too.
  const Case cases[] = {
      // Calls of every shape of ITU prefix.
      {"DL1ABC", true},
      {"K1A", true},
      {"W1AW", true},
      {"2E0ABC", true},
      {"9A1A", true},
      {"3DA0RU", true},
      {"4X4DK", true},
      {"VP2EAB", true},
      {"S52ZW", true},
      {"E73A", true},
      {"TM100X", true},
      {"JA1XYZ", true},
      {"A61AB", true},
      {"OT4A", true},
      // Portable and prefixed forms.
      {"DL1ABC/P", true},
      {"DL1ABC/M", true},
      {"G4ABC/MM", true},
      {"DL1ABC/QRP", true},
      {"W1AW/4", true},
      {"EA8/DL1ABC", true},
      {"F/G4ABC", true},
      {"KH6/K1ABC", true},
      {"EA8/DL1ABC/P", true},
      // Exchange, Q-codes and decoding debris.
      {"5NN", false},
      {"599", false},
      {"73", false},
      {"TU", false},
      {"QRZ", false},
      {"TEST", false},
      {"CQ", false},
      {"DE", false},
      {"R1", false},
      {"1A1A", false},
      {"0K1A", false},
      {"QA1ABC", false},
      {"DL1", false},
      {"DL1ABCDE", false},
      {"DLAB1ABC", false},
      {"DL12345A", false},
      {"DL1ABC/X", false},
      {"DL1ABC/", false},
      {"/DL1ABC", false},
      {"EA8/DL1ABC/P/M", false},
      {"DL1ABC/P/EA8", false},
      {"", false},
      {"dl1abc", false},
      {"DL1A?C", false},
      {"EA8X9/DL1ABC", false},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, and the printed word tells which case failed.
  for (const Case& c : cases) EXPECT_EQ(IsCallSign(c.word), c.call) << c.word;
}

}  // namespace
}  // namespace sv::skimmer
