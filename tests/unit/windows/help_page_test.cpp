#include "windows/help_page.h"

#include <gtest/gtest.h>

#include <set>

#include "adapters/fake_dialogs.h"
#include "windows/spectrum_help.h"

namespace sv {
namespace {

constexpr const char* kProgram = "/usr/local/bin/sonavista";
constexpr const char* kLocal = "/usr/local/share/sonavista/spechelp.html";
constexpr const char* kSystem = "/usr/share/sonavista/spechelp.html";
constexpr const char* kSource = "/home/dev/sonavista/data/help/spechelp.html";

TEST(HelpPage, FollowsTheInstallationThenTheSourceTree) {
  const struct {
    std::set<std::string> existing;
    bool fromBuildTree;
    const char* page;
  } cases[] = {
      // Installed under /usr/local: its page, even when the program runs from elsewhere.
      {{kProgram, kLocal, kSystem}, false, kLocal},
      {{kProgram, kLocal}, true, kLocal},
      // Installed by the package: the system page.
      {{kSystem}, false, kSystem},
      {{kSystem}, true, kSystem},
      // The program under /usr/local lost its page: the browser says so.
      {{kProgram}, false, kLocal},
      // Nothing installed: the developer sees the source tree's page ...
      {{}, true, kSource},
      {{kProgram}, true, kSource},
      // ... anyone else the browser's "not found" page for the system page.
      {{}, false, kSystem},
  };
  for (const auto& c : cases) {
    HelpPageLocations locations;
    if (c.fromBuildTree) locations.developerPage = kSource;
    const auto exists = [&c](const std::string& path) { return c.existing.count(path) > 0; };
    EXPECT_EQ(ChooseHelpPage(locations, exists), c.page)
        << c.existing.size() << " files, from the build tree: " << c.fromBuildTree;
  }
}

TEST(SpecHelpWindow, ChoosesThePageAtEachLoadOnly) {
  RecordingHelpBrowser browser;
  SpecHelpWindow help(browser);
  std::set<std::string> existing = {kSystem};
  help.fileExists = [&existing](const std::string& path) { return existing.count(path) > 0; };

  help.SH_Click();
  help.SH_Click();  // already loaded: shown again, not reloaded
  EXPECT_TRUE(help.form.SpecHelp.visible());
  EXPECT_EQ(help.form.SpecHelp.caption(), "Spectrum Help");
  EXPECT_EQ(browser.pages, std::vector<std::string>{kSystem});

  existing = {kProgram, kLocal};
  help.Unload();
  EXPECT_FALSE(help.form.SpecHelp.visible());
  help.SH_Click();
  EXPECT_EQ(browser.pages, (std::vector<std::string>{kSystem, kLocal}));
}

}  // namespace
}  // namespace sv
