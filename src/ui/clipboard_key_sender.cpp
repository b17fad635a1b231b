/*
 * Puts each typed word on the clipboard and reports it in a label laid over the pane. The label is
 * made once, hidden, and reused; a single-shot timer hides it again.
 */
#include "ui/clipboard_key_sender.h"

#include <QClipboard>
#include <QGuiApplication>

namespace sv::ui {

ClipboardKeySender::ClipboardKeySender(QWidget* pane) : pane_(pane), notice_(new QLabel(pane)) {
  notice_->setObjectName(QStringLiteral("clipboardNotice"));
  notice_->setWordWrap(true);
  notice_->setMargin(2);
  notice_->setAutoFillBackground(true);
  notice_->setBackgroundRole(QPalette::ToolTipBase);
  notice_->setForegroundRole(QPalette::ToolTipText);
  notice_->setFrameShape(QFrame::Box);
  notice_->hide();
  hideTimer_.setSingleShot(true);
  hideTimer_.setInterval(kNoticeMs);
  QObject::connect(&hideTimer_, &QTimer::timeout, notice_, &QLabel::hide);
}

// There is no target window to bring forward, so the title is ignored.
bool ClipboardKeySender::activate(const std::string&) {
  return true;
}

bool ClipboardKeySender::type(const std::u16string& text) {
  const QString word = QString::fromStdU16String(text);
  QGuiApplication::clipboard()->setText(word);
  ShowNotice(word);
  return true;
}

void ClipboardKeySender::ShowNotice(const QString& word) {
  // A line feed picked along with the word stays in the clipboard, not in the one-line notice.
  notice_->setText(QObject::tr("Copied \"%1\" to the clipboard: paste it into the logger.")
                       .arg(word.simplified()));
  // Two pixels stay free on each side and below: a pane 300 wide and 100 high with a notice 20
  // high gives x 2, y 78, width 296. The height depends on the wrapped text, so the text must be
  // set first.
  const int width = pane_->width() - 4;
  const int height = notice_->heightForWidth(width);
  notice_->setGeometry(2, pane_->height() - height - 2, width, height);
  notice_->raise();
  notice_->show();
  // Starting a running timer begins its interval anew, so a second word gets the full time too.
  hideTimer_.start();
}

}  // namespace sv::ui
