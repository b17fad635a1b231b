#include "ui/save_actions.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QMenu>
#include <functional>

#include "app/save_to_file.h"
#include "core/utf8.h"
#include "display/spectrum_csv.h"
#include "ui/plot_picture.h"

namespace sv::ui {

namespace {

// The window owns the action and deletes it. The action sits in no menu, so adding it to the
// window is what makes its keys work.
QAction* AddShortcut(QWidget& window, const char* name, const QKeySequence& keys) {
  auto* action = new QAction(&window);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(keys);
  action->setShortcutContext(Qt::WindowShortcut);
  window.addAction(action);
  return action;
}

// The plot as the window shows it: in decode mode the keying strip and the filter's grey bands lie
// over it. A hidden plot (the scope view off) is its last drawing.
QImage PlotAsShown(QtCanvas& plot) {
  const QImage& drawn = plot.image();
  QWidget* window = plot.parentWidget();
  if (plot.isHidden() || !window) return drawn;
  QImage picture(drawn.size(), QImage::Format_RGB32);
  window->render(&picture, QPoint(), QRegion(plot.geometry()));
  return picture;
}

}  // namespace

void InstallSaveActions(QWidget& window, MainForm& form, const SpectrumState& spectrum,
                        Dialogs& dialogs, QtCanvas& plot, QtTextPane& pane) {
  // The picture is taken when the command is given: the plot goes on moving behind the dialog.
  auto savePicture = [&dialogs, &plot] {
    SaveToChosenFile(dialogs, kSavePicture, PngBytes(PlotAsShown(plot)));
  };
  auto saveSpectrum = [&dialogs, &spectrum, &form] {
    const QString time = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    SaveToChosenFile(dialogs, kSaveSpectrum, SpectrumCsv(spectrum, form, time.toStdString()));
  };
  auto copyPicture = [&plot] { QGuiApplication::clipboard()->setImage(PlotAsShown(plot)); };
  auto saveText = [&dialogs, &pane] {
    SaveToChosenFile(dialogs, kSaveText, Utf16ToUtf8(pane.text()));
  };

  form.cmdSavePicture.onClick = savePicture;
  form.cmdSaveSpectrum.onClick = saveSpectrum;
  form.cmdSaveText.onClick = saveText;

  const struct {
    const char* name;
    QKeySequence keys;
    const char* what;
    std::function<void()> command;
  } shortcuts[] = {
      {"actSavePicture", QKeySequence(Qt::CTRL | Qt::Key_S), "save the picture", savePicture},
      {"actSaveSpectrum", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "save the spectrum",
       saveSpectrum},
      {"actSaveText", QKeySequence(Qt::CTRL | Qt::Key_T), "save the decoded text", saveText},
      {"actCopyPicture", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), "copy the picture",
       copyPicture},
  };
  QStringList tip;
  for (const auto& shortcut : shortcuts) {
    QObject::connect(AddShortcut(window, shortcut.name, shortcut.keys), &QAction::triggered,
                     &window, shortcut.command);
    tip << shortcut.keys.toString(QKeySequence::NativeText) + QStringLiteral(": ") +
               QString::fromLatin1(shortcut.what);
  }
  plot.setToolTip(tip.join(QLatin1Char('\n')));

  // The pane's right click has no other use; its left click picks a word and stays as it is.
  auto* menu = new QMenu(&pane);
  menu->setObjectName(QStringLiteral("RichTextBox1Menu"));
  QAction* copy = menu->addAction(QObject::tr("Copy"), &pane, &QTextEdit::copy);
  menu->addAction(QObject::tr("Select All"), &pane, &QTextEdit::selectAll);
  menu->addSeparator();
  menu->addAction(QObject::tr("Save Text..."), &pane, saveText);
  QObject::connect(menu, &QMenu::aboutToShow, &pane,
                   [copy, &pane] { copy->setEnabled(pane.textCursor().hasSelection()); });
  pane.setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(&pane, &QWidget::customContextMenuRequested, menu,
                   [menu, &pane](QPoint at) { menu->popup(pane.viewport()->mapToGlobal(at)); });
}

}  // namespace sv::ui
