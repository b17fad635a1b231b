#include "ui/qt_help_browser.h"

#include <QFileInfo>

namespace sv::ui {

namespace {

QString NotFoundPage(const QString& path) {
  return QStringLiteral(
             "<html><head><title>Page not found</title></head><body>"
             "<h2>The page cannot be found</h2><p>There is no file <tt>%1</tt>.</p>"
             "</body></html>")
      .arg(path.toHtmlEscaped());
}

}  // namespace

QtHelpBrowser::QtHelpBrowser(QWidget* parent) : QTextBrowser(parent) {
  // Web links open in the desktop's browser; this one shows the local pages.
  setOpenExternalLinks(true);
}

void QtHelpBrowser::navigate(const std::string& path) {
  // An absolute file URL, so that the page's relative links and pictures resolve beside it.
  setSource(QUrl::fromLocalFile(QFileInfo(QString::fromStdString(path)).absoluteFilePath()));
}

void QtHelpBrowser::doSetSource(const QUrl& url, QTextDocument::ResourceType type) {
  if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile()) {
    setHtml(NotFoundPage(url.toLocalFile()));
    return;
  }
  QTextBrowser::doSetSource(url, type);
}

}  // namespace sv::ui
