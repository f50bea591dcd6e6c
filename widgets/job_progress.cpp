/*
 * Shows a job's progress from calls made on a worker thread. step, bytes and finish build their
 * texts where they are called, then post the widget changes to the window thread, which alone
 * touches item_ and bytes_. reset and ended change the widgets directly, so they must be called on
 * the window thread, around the job.
 */
#include "widgets/job_progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "widgets/gui_thread.h"
#include "widgets/qt_text.h"

namespace lark::desk {

JobProgress::JobProgress(QWidget* parent) : QWidget(parent) {
  setObjectName("JobProgress");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  bar_ = new QProgressBar(this);
  bar_->setObjectName("barJobProgress");
  bar_->setTextVisible(true);
  text_ = new QLabel(this);
  text_->setObjectName("lblJobProgress");
  // File names are shown as they are, even when they look like markup.
  text_->setTextFormat(Qt::PlainText);
  stop_ = new QPushButton(tr("Stop"), this);
  stop_->setObjectName("btnStop");
  stop_->setToolTip(tr("Stops the job after the file under way; what is done is kept"));
  connect(stop_, &QPushButton::clicked, this, [this] {
    // Disabled before the signal goes out, so one job gets one stop request; reset enables the
    // button again.
    stop_->setEnabled(false);
    stop_->setText(tr("Stopping..."));
    emit stopRequested();
  });
  row->addWidget(bar_);
  row->addWidget(text_, 1);
  row->addWidget(stop_);
  bar_->hide();
  stop_->hide();
}

void JobProgress::reset(bool offerStop) {
  bar_->hide();
  item_.clear();
  bytes_.clear();
  text_->clear();
  stop_->setText(tr("Stop"));
  stop_->setEnabled(true);
  stop_->setVisible(offerStop);
}

void JobProgress::ended() { stop_->hide(); }

void JobProgress::showText() {
  // The two-argument arg fills both places in one pass, so a "%2" inside a file name is left
  // alone.
  text_->setText(bytes_.isEmpty() ? item_ : tr("%1 (%2)").arg(item_, bytes_));
}

namespace {

// Steps of 1024 with one decimal: 1023 stays "1023 bytes", 1536 becomes "1.5 KB". GB is the
// largest unit.
QString Amount(std::uintmax_t n) {
  constexpr double kKilo = 1024.0;
  const double d = static_cast<double>(n);
  if (d < kKilo) return QObject::tr("%1 bytes").arg(n);
  if (d < kKilo * kKilo) return QObject::tr("%1 KB").arg(d / kKilo, 0, 'f', 1);
  if (d < kKilo * kKilo * kKilo) return QObject::tr("%1 MB").arg(d / kKilo / kKilo, 0, 'f', 1);
  return QObject::tr("%1 GB").arg(d / kKilo / kKilo / kKilo, 0, 'f', 1);
}

}  // namespace

void JobProgress::bytes(std::uintmax_t done, std::uintmax_t total) {
  const QString text = tr("%1 of %2").arg(Amount(done), Amount(total));
  PostToGuiThread(this, [this, text] {
    bytes_ = text;
    showText();
  });
}

void JobProgress::step(int done, int total, const std::string& current) {
  const QString name = ToQ(current);
  PostToGuiThread(this, [this, done, total, name] {
    if (total > 0) {
      // The range goes first, as the bar ignores a value outside its range.
      bar_->setRange(0, total);
      bar_->setValue(done);
      bar_->setFormat(tr("%1 of %2").arg(done).arg(total));
      // The name is filled in last, so a "%1" in it is not taken for a place to fill.
      item_ = tr("%1 of %2: %3").arg(done).arg(total).arg(name);
    } else {
      // The total is not known ahead: a busy bar and the count so far.
      bar_->setRange(0, 0);
      item_ = tr("%1: %2").arg(done).arg(name);
    }
    showText();
    bar_->show();
  });
}

void JobProgress::finish(const std::string& summary) {
  const QString line = ToQ(summary);
  PostToGuiThread(this, [this, line] {
    bar_->hide();
    // Both parts are emptied so that the summary stands alone; it stays until reset.
    item_.clear();
    bytes_.clear();
    text_->setText(line);
  });
}

}  // namespace lark::desk
