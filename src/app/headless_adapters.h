// Stand-ins for what a window has and a command without one lacks: message boxes become lines
// on a stream, there is no window to keep on top nor a help browser, and a progress bar on a
// terminal shows how far through the recording the command is.
#pragma once

#include <algorithm>
#include <ostream>
#include <string>

#include "core/ports.h"

namespace sv {

class MessageDialogs : public Dialogs {
 public:
  explicit MessageDialogs(std::ostream& out) : out_(out) {}
  void message(const std::string& text, const std::string&) override { out_ << text << '\n'; }
  std::optional<FontChoice> chooseFont(const FontChoice&) override { return std::nullopt; }

 private:
  std::ostream& out_;
};

class NoWindowHost : public WindowHost {
 public:
  void setTopmost(bool) override {}
  double screenHeight() const override { return 0; }
};

class NoHelpBrowser : public HelpBrowser {
 public:
  void navigate(const std::string&) override {}
};

class ProgressBar {
 public:
  ProgressBar(std::ostream& out, double total, bool enabled)
      : out_(out), total_(total), enabled_(enabled && total > 0) {}
  void show(double done) {
    if (!enabled_) return;
    const int percent = std::clamp(static_cast<int>(100 * done / total_), 0, 100);
    if (percent == last_) return;
    last_ = percent;
    const int filled = percent * kWidth / 100;
    out_ << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] "
         << percent << "%" << std::flush;
  }
  void finish() {
    if (enabled_ && last_ >= 0) out_ << '\n' << std::flush;
  }

 private:
  static constexpr int kWidth = 40;
  std::ostream& out_;
  double total_;
  bool enabled_;
  int last_ = -1;
};

}  // namespace sv
