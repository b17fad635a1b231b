/*
 * Builds the code tree once from a fixed table and looks codes up in it. The constructor walks
 * each code from the root, adding the nodes it lacks, and gives the end node a symbol number that
 * indexes the texts, codes and log priors alike. find() follows the same links without adding any.
 */
#include "robust_cw/morse_trie.h"

#include <cmath>

namespace sv::robust {
namespace {

struct Entry {
  const char* code;
  const char* text;
  double perMille;  // rough frequency in amateur traffic: English text, calls, reports
};

// The decoded-text pane's character set, written the same way; where two characters share a
// code ("-.--." is both <KN> and "("), the prosign comes first and wins.
constexpr Entry kEntries[] = {
    {".-", "A", 70},         {"-...", "B", 13},       {"-.-.", "C", 28},
    {"-..", "D", 33},        {".", "E", 100},         {"..-.", "F", 18},
    {"--.", "G", 17},        {"....", "H", 40},       {"..", "I", 55},
    {".---", "J", 3},        {"-.-", "K", 16},        {".-..", "L", 33},
    {"--", "M", 24},         {"-.", "N", 58},         {"---", "O", 62},
    {".--.", "P", 17},       {"--.-", "Q", 6},        {".-.", "R", 55},
    {"...", "S", 55},        {"-", "T", 75},          {"..-", "U", 24},
    {"...-", "V", 9},        {".--", "W", 19},        {"-..-", "X", 5},
    {"-.--", "Y", 15},       {"--..", "Z", 3},        {".----", "1", 9},
    {"..---", "2", 8},       {"...--", "3", 7},       {"....-", "4", 7},
    {".....", "5", 9},       {"-....", "6", 6},       {"--...", "7", 7},
    {"---..", "8", 6},       {"----.", "9", 8},       {"-----", "0", 8},
    {"-...-", "<BT>", 4},    {".-.-", "<AA>", 0.3},   {".-...", "<AS>", 0.5},
    {".-.-.", "<AR>", 2},    {"...-.-", "<SK>", 1},   {"-.--.", "<KN>", 1.5},
    {"..-.-", "<INT>", 0.2}, {"....--", "<HM>", 0.2}, {"...-.", "<VE>", 0.2},
    {".-..-.", "\\", 0.2},   {"...-..-", "$", 0.1},   {"-.--.-", ")", 0.2},
    {"--..--", ",", 2},      {".-.-.-", ".", 3},      {"-..-.", "/", 4},
    {"---...", ":", 0.3},    {"-.-.-.", ";", 0.1},    {"..--..", "?", 3},
    {"..--.-", "_", 0.1},    {".--.-.", "@", 0.2},    {"-.-.--", "!", 0.2},
    {"-....-", "-", 0.5},
};

}  // namespace

MorseTrie::MorseTrie() {
  nodes_.reserve(160);
  nodes_.emplace_back();
  double total = 0;
  // The weights need not add up to 1000: dividing by their total makes the priors sum to one, as
  // with E, 100 of 951.8, whose logarithm is about -2.25.
  for (const Entry& e : kEntries) total += e.perMille;
  for (const Entry& e : kEntries) {
    int node = kRoot;
    for (const char* c = e.code; *c != '\0'; ++c) {
      int next = child(node, *c == '-');
      if (next == kNone) {
        next = static_cast<int>(nodes_.size());
        // Growing the vector can move the nodes, so the parent's link is written afterwards
        // through its index, not through a reference taken before.
        nodes_.emplace_back();
        (*c == '-' ? nodes_[node].dash : nodes_[node].dot) = next;
      }
      node = next;
    }
    // The three symbol tables grow together below, so a skipped entry must add to none of them.
    if (nodes_[node].symbol != kNone) continue;  // a second character of the same code
    nodes_[node].symbol = static_cast<int>(texts_.size());
    texts_.emplace_back(e.text);
    codes_.emplace_back(e.code);
    logPriors_.push_back(std::log(e.perMille / total));
  }
}

// An empty code gives the root, and a bare prefix such as "..--" gives a node whose symbol is
// kNone.
int MorseTrie::find(std::string_view code) const {
  int node = kRoot;
  for (char c : code) {
    if (c != '.' && c != '-') return kNone;
    node = child(node, c == '-');
    if (node == kNone) return kNone;
  }
  return node;
}

}  // namespace sv::robust
