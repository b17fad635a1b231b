// Message boxes, font dialog, window host and help browser that only record what they were asked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ports.h"

namespace sv {

class FakeDialogs : public Dialogs {
 public:
  void message(const std::string& text, const std::string& title) override {
    messages.push_back(text);
    titles.push_back(title);
    if (whileShown) whileShown();
  }
  void plainMessage(const std::string& text, const std::string& title) override {
    plainMessages.push_back(text);
    titles.push_back(title);
  }
  std::optional<FontChoice> chooseFont(const FontChoice& preset) override {
    presets.push_back(preset);
    return fontAnswer;
  }
  std::optional<std::string> chooseSaveFile(const std::string& title, const std::string&,
                                            const std::string&) override {
    saveTitles.push_back(title);
    return saveAnswer;
  }

  // Runs while each message box is up: the events a modal box dispatches (timer ticks, say).
  std::function<void()> whileShown;
  std::vector<std::string> messages;
  std::vector<std::string> plainMessages;
  std::vector<std::string> titles;
  std::vector<FontChoice> presets;
  std::optional<FontChoice> fontAnswer;  // what the user picks; nullopt = Cancel
  std::vector<std::string> saveTitles;
  std::optional<std::string> saveAnswer;  // the file name the user gives; nullopt = Cancel
};

class FakeWindowHost : public WindowHost {
 public:
  void setTopmost(bool on) override { topmost.push_back(on); }
  double screenHeight() const override { return screenHeightUnits; }

  std::vector<bool> topmost;
  double screenHeightUnits = 800 * 15;
};

class RecordingHelpBrowser : public HelpBrowser {
 public:
  void navigate(const std::string& path) override { pages.push_back(path); }

  std::vector<std::string> pages;
};

}  // namespace sv
