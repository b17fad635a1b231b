#include "robust_cw/output_gate.h"

#include <gtest/gtest.h>

#include <string>

namespace sv::robust {
namespace {

// Runs a script on a gate that holds three symbols: a digit pushes that symbol, "P"/"R" hold for
// the probation / a reread, "p"/"r" release them, "c" cancels the reread, "d" drops what is
// held and "a" releases everything. Returns the symbols written, in order.
std::string Written(const std::string& script) {
  OutputGate gate(3);
  std::string written;
  const auto write = [&written](std::span<const DecodedSymbol> symbols) {
    for (const DecodedSymbol& s : symbols) written += static_cast<char>('0' + s.symbol);
  };
  using Reason = OutputGate::Reason;
  for (const char op : script) {
    if (op >= '0' && op <= '9') write(gate.push({op - '0', 0, 0}));
    if (op == 'P') gate.hold(Reason::Probation);
    if (op == 'R') gate.hold(Reason::Reread);
    if (op == 'p') write(gate.release(Reason::Probation));
    if (op == 'r') write(gate.release(Reason::Reread));
    if (op == 'c') gate.cancel(Reason::Reread);
    if (op == 'd') gate.dropHeld();
    if (op == 'a') write(gate.releaseAll());
  }
  return written;
}

TEST(OutputGate, HoldsWhileAReasonHoldsAndLetsOutInOrder) {
  const struct {
    const char* script;
    const char* written;
  } cases[] = {
      {"123", "123"},         // nothing holds
      {"P12", ""},            // held
      {"P12p3", "123"},       // let out in order when the probation ends
      {"PR12p", ""},          // the reread still holds them
      {"PR12pr3", "123"},     // until it ends too
      {"PR12rp", "12"},       // whichever ends last
      {"PR12a3", "123"},      // everything let out at once
      {"PR12c3p", "123"},     // a cancelled reason lets nothing out by itself
      {"P12d3p4", "34"},      // dropped symbols are read again, not written
      {"P1234", "1234"},      // one more than it holds: every reason ends, all go out
      {"PR1234", "1234"},     // whatever the reasons
      {"P1234P5p", "12345"},  // and holding starts afresh afterwards
      {"r1p2", "12"},         // releasing what does not hold changes nothing
  };
  for (const auto& c : cases) EXPECT_EQ(Written(c.script), c.written) << c.script;
}

}  // namespace
}  // namespace sv::robust
