/*
 * Shows the stations a skimmer mode holds as a waterfall, a sortable list and the selected
 * station's text, and runs the spot service while the window is open. The check box in the form is
 * the single switch: opening, closing and the close button all go through followBox(), which
 * starts or stops the timers and the service. A fast timer redraws the waterfall and marks the
 * list stale, and a slower beat refills the list. Stations are known across refills by their
 * channel, stored in the pitch cell, because row numbers change with sorting.
 */
#include "ui/skimmer_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

#include "ui/skimmer_waterfall.h"
#include "ui/spot_settings_panel.h"

namespace sv::ui {

namespace {

constexpr int kRefreshMs = 250;
// The list and the selected station's text change by whole characters and the times by seconds:
// they are filled again on every fourth refresh, once a second, which spares most of what
// painting the list costs.
constexpr int kListEvery = 4;
// The spot service has a timer of its own, so its pace does not depend on the display's refresh.
constexpr int kSpotTickMs = 1000;
constexpr int kLastWords = 6;

// Whole seconds since the first sample, as hh:mm:ss; the part of a second is dropped. At a rate of
// 8000, 29400000 samples are 3675 s, shown as 01:01:15. A rate of zero gives 00:00:00 instead of a
// division by zero.
QString Elapsed(std::int64_t samples, int rate) {
  const std::int64_t s = rate > 0 ? samples / rate : 0;
  return QStringLiteral("%1:%2:%3")
      .arg(s / 3600, 2, 10, QLatin1Char('0'))
      .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// A list cell that sorts by number.
class NumberItem : public QTableWidgetItem {
 public:
  NumberItem(double value, const QString& text) : QTableWidgetItem(text), value_(value) {}
  bool operator<(const QTableWidgetItem& other) const override {
    // Without this, Qt would compare the shown texts, which puts "1000" before "600". A cell of
    // another kind is still compared by text.
    const auto* number = dynamic_cast<const NumberItem*>(&other);
    return number ? value_ < number->value_ : QTableWidgetItem::operator<(other);
  }

 private:
  double value_;
};

}  // namespace

SkimmerWindow::SkimmerWindow(SkimmerMode& mode, MainForm& form, SpotForm& spotForm,
                             std::function<void(double)> tune)
    : mode_(mode), form_(form), spotForm_(spotForm), tune_(std::move(tune)) {
  setWindowTitle(QStringLiteral("Skimmer"));
  setObjectName(QStringLiteral("SkimmerWindow"));
  waterfall_ = new SkimmerWaterfall(mode_, this);
  list_ = new QTableWidget(0, kColumns, this);
  list_->setObjectName(QStringLiteral("SkimmerStations"));
  list_->setHorizontalHeaderLabels({QStringLiteral("Pitch Hz"), QStringLiteral("kHz"),
                                    QStringLiteral("Call"), QStringLiteral("WPM"),
                                    QStringLiteral("SNR dB"), QStringLiteral("Last heard"),
                                    QStringLiteral("Last words")});
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->setWordWrap(false);
  for (int c : {kPitch, kWpm, kSnr}) list_->setColumnWidth(c, 70);
  list_->setColumnWidth(kRf, 80);
  list_->verticalHeader()->hide();
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSortingEnabled(true);
  list_->sortByColumn(kPitch, Qt::AscendingOrder);
  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("SkimmerText"));
  text_->setReadOnly(true);
  auto* clear = new QPushButton(QStringLiteral("Clear"), this);
  clear->setObjectName(QStringLiteral("SkimmerClear"));

  auto* lower = new QWidget(this);
  auto* lowerLayout = new QHBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  lowerLayout->addWidget(list_, 3);
  lowerLayout->addWidget(text_, 2);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(waterfall_);
  split->addWidget(lower);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(split);
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(clear, 0, Qt::AlignTop);
  buttons->addStretch();
  buttons->addWidget(new SpotSettingsPanel(spotForm_, this));
  layout->addLayout(buttons);
  resize(900, 600);

  connect(clear, &QPushButton::clicked, this, [this] {
    mode_.Clear();
    refresh();
  });
  connect(list_, &QTableWidget::itemSelectionChanged, this, [this] { showSelected(); });
  connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    // The pitch cell is read whichever column was clicked. Its second user value is the exact
    // pitch, while the text shown is rounded to whole hertz.
    if (QTableWidgetItem* pitch = list_->item(row, kPitch); pitch && tune_)
      tune_(pitch->data(Qt::UserRole + 1).toDouble());
  });
  timer_.setInterval(kRefreshMs);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (mode_.takeChanged()) {
      waterfall_->redraw();
      listStale_ = true;
    }
    // The counter stands first in the condition so that it advances on every refresh, stale or
    // not. A change seen between fills stays noted in listStale_ until the next fourth tick.
    if (++ticks_ % kListEvery == 0 && listStale_) {
      fillList();
      showSelected();
      listStale_ = false;
    }
  });
  spotTimer_.setInterval(kSpotTickMs);
  connect(&spotTimer_, &QTimer::timeout, this, [this] {
    // The band runs from the lowest pitch over all columns: from 300 Hz, 500 columns of 5 Hz reach
    // 2800 Hz. It is passed on before each tick, so the service works with the mode's present
    // band.
    spots_->setAudioBand(mode_.lowHz(), mode_.lowHz() + mode_.binHz() * mode_.columns());
    spots_->tick();
  });
  form_.chkSkimmer.subscribe([this] { followBox(); });
  // Covers a box that is already checked when the window is built. It comes last because opening
  // uses the widgets and timers set up above.
  followBox();
}

SkimmerWindow::~SkimmerWindow() {
  // The mode is only referenced here and may live on, so its callback into this window has to be
  // removed.
  followSpots(false);
}

// The spot server listens and the rig is polled only while the window is open.
void SkimmerWindow::followSpots(bool open) {
  // spots_ doubles as the open flag, so a repeated call with the same value does nothing.
  if (open && !spots_) {
    rig_ = std::make_unique<HamlibRig>();
    server_ = std::make_unique<QtSpotServer>();
    // A spot log that cannot be written is told in a message box once the block in hand is done.
    const auto tell = [this](const std::string& text) {
      // The text is copied because the box appears after this call has returned. With the window
      // as context, Qt drops the message if the window is destroyed first.
      QTimer::singleShot(0, this, [this, text] {
        QMessageBox::warning(this, QStringLiteral("Skimmer"), QString::fromStdString(text));
      });
    };
    // The service works through the rig and the server, so both are made before it and destroyed
    // after it.
    spots_ = std::make_unique<SpotService>(
        spotForm_, SpotServicePorts{*rig_, *server_, UtcMinuteNow, tell}, ".");
    mode_.onCallHeard = [this](const HeardCall& call) { spots_->heard(call); };
    spotTimer_.start();
  } else if (!open && spots_) {
    spotTimer_.stop();
    // Cleared before the service goes, since the callback dereferences spots_.
    mode_.onCallHeard = nullptr;
    spots_.reset();
    server_.reset();
    rig_.reset();
  }
}

// Brings the window in line with the box. The visibility tests make a notice that changes nothing
// harmless.
void SkimmerWindow::followBox() {
  const bool open = form_.chkSkimmer.checked();
  if (open && !isVisible()) {
    const Rect& place = form_.SkimmerPlace;
    // The stored place is applied only at the first opening and only if it has a size; later the
    // widget still has its own geometry. It must be read before show(), after which move and
    // resize events overwrite it.
    if (!placed_ && place.width > 0 && place.height > 0)
      setGeometry(static_cast<int>(place.x), static_cast<int>(place.y),
                  static_cast<int>(place.width), static_cast<int>(place.height));
    placed_ = true;
    show();
    timer_.start();
    // Started before the refresh, so that the list can already ask the service for the kHz column.
    followSpots(true);
    refresh();
  } else if (!open && isVisible()) {
    timer_.stop();
    followSpots(false);
    hide();
  }
}

void SkimmerWindow::closeEvent(QCloseEvent* event) {
  // Must come before the box is cleared: once the window is hidden, keepPlace() records nothing.
  keepPlace();
  form_.chkSkimmer.setValue(0);  // which hides the window
  event->accept();
}

void SkimmerWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  keepPlace();
}

void SkimmerWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  keepPlace();
}

void SkimmerWindow::keepPlace() {
  if (!isVisible()) return;
  // The rectangle without the window frame, the same one setGeometry() takes, so a restored window
  // does not creep by the frame's size.
  const QRect g = geometry();
  form_.SkimmerPlace = {static_cast<double>(g.x()), static_cast<double>(g.y()),
                        static_cast<double>(g.width()), static_cast<double>(g.height())};
}

// Updates everything at once, for opening and "Clear", where waiting for the timer would leave old
// contents on show.
void SkimmerWindow::refresh() {
  waterfall_->redraw();
  fillList();
  showSelected();
  listStale_ = false;
}

void SkimmerWindow::fillList() {
  int selected = -1;
  if (const auto rows = list_->selectionModel()->selectedRows(); !rows.isEmpty())
    selected = list_->item(rows.first().row(), kPitch)->data(Qt::UserRole).toInt();
  const auto& stations = mode_.stations().stations();
  // With sorting on, each cell set could move its row at once, and the remaining cells of that
  // station would land in another row.
  list_->setSortingEnabled(false);
  list_->setRowCount(static_cast<int>(stations.size()));
  const int rate = mode_.rate();
  for (int r = 0; r < static_cast<int>(stations.size()); ++r) {
    const skimmer::StationEntry& s = stations[static_cast<std::size_t>(r)];
    auto* pitch = new NumberItem(s.pitchHz, QString::number(s.pitchHz, 'f', 0));
    pitch->setData(Qt::UserRole, s.channel);
    pitch->setData(Qt::UserRole + 1, s.pitchHz);
    list_->setItem(r, kPitch, pitch);
    const std::optional<double> khz = spots_ ? spots_->rfKhz(s.pitchHz) : std::nullopt;
    // An unknown frequency shows blank and sorts as 0.
    list_->setItem(r, kRf,
                   new NumberItem(khz.value_or(0),
                                  khz ? QString::fromStdString(OneDecimal(*khz)) : QString()));
    list_->setItem(r, kCall, new QTableWidgetItem(QString::fromStdString(s.call)));
    list_->setItem(r, kWpm, new NumberItem(s.wpm, QString::number(s.wpm, 'f', 0)));
    // An unknown level shows blank, and -999 sorts it below the measured ones.
    list_->setItem(r, kSnr,
                   new NumberItem(s.snrKnown ? s.snrDb : -999,
                                  s.snrKnown ? QString::number(s.snrDb, 'f', 0) : QString()));
    list_->setItem(r, kHeard,
                   new NumberItem(static_cast<double>(s.lastSample), Elapsed(s.lastSample, rate)));
    list_->setItem(r, kWords,
                   new QTableWidgetItem(
                       QString::fromStdString(skimmer::StationLog::LastWords(s, kLastWords))));
    // Comes after all cells of the row are set, as each one is looked up here.
    if (s.gone)
      for (int c = 0; c < kColumns; ++c) list_->item(r, c)->setForeground(Qt::gray);
  }
  list_->setSortingEnabled(true);
  // The rows have just been sorted again, so the station is sought by channel and not by its old
  // row.
  for (int r = 0; r < list_->rowCount(); ++r)
    if (list_->item(r, kPitch)->data(Qt::UserRole).toInt() == selected) {
      // Keeps the selection signal from running showSelected() in the middle of a fill; the
      // callers run it themselves right after.
      const QSignalBlocker quiet(list_);
      list_->selectRow(r);
    }
}

void SkimmerWindow::showSelected() {
  const auto rows = list_->selectionModel()->selectedRows();
  const skimmer::StationEntry* s =
      rows.isEmpty() ? nullptr
                     : mode_.stations().find(
                           list_->item(rows.first().row(), kPitch)->data(Qt::UserRole).toInt());
  const QString text = s ? QString::fromStdString(s->text) : QString();
  // Setting the text resets the caret and the scroll position, so a reader's place is kept while
  // nothing new has come.
  if (text_->toPlainText() != text) text_->setPlainText(text);
}

}  // namespace sv::ui
