// The Morse code as a tree for the sequence decoder: every code prefix is a node, and a node
// whose code is a character knows the text written for it and how often it occurs.
#pragma once

#include <string_view>
#include <vector>

namespace sv::robust {

class MorseTrie {
 public:
  static constexpr int kRoot = 0;
  static constexpr int kNone = -1;

  MorseTrie();

  // The node reached from `node` by a dot or a dash; kNone when no code continues that way.
  int child(int node, bool dash) const { return dash ? nodes_[node].dash : nodes_[node].dot; }
  // The symbol keyed by the code of `node`; kNone when that code is only a prefix.
  int symbolAt(int node) const { return nodes_[node].symbol; }
  int symbolCount() const { return static_cast<int>(texts_.size()); }
  // The text written for a symbol: a letter, a digit, a sign, or a prosign such as "<BT>".
  std::string_view text(int symbol) const { return texts_[symbol]; }
  // The symbol's code, written with '.' and '-'.
  std::string_view code(int symbol) const { return codes_[symbol]; }
  // Natural logarithm of how often the symbol occurs in amateur radio traffic.
  double logPrior(int symbol) const { return logPriors_[symbol]; }
  // The node of a code written with '.' and '-'; kNone when no character starts that way.
  int find(std::string_view code) const;

 private:
  struct Node {
    int dot = kNone;
    int dash = kNone;
    int symbol = kNone;
  };
  std::vector<Node> nodes_;
  std::vector<std::string_view> texts_, codes_;
  std::vector<double> logPriors_;
};

}  // namespace sv::robust
