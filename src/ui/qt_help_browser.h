// The help page browser: a text browser showing local HTML pages with their pictures, tables and
// links, and a "not found" page of its own for a page that is missing.
#pragma once

#include <QTextBrowser>

#include "core/ports.h"

namespace sv::ui {

class QtHelpBrowser : public QTextBrowser, public HelpBrowser {
 public:
  explicit QtHelpBrowser(QWidget* parent = nullptr);
  void navigate(const std::string& path) override;

 protected:
  // Every page, the first one and those reached by links, comes through here.
  void doSetSource(const QUrl& url, QTextDocument::ResourceType type) override;
};

}  // namespace sv::ui
