/*
 * Shows a job's progress in a bar and a label. step and finish copy their text and post the widget
 * changes to the window thread, so a worker does not wait for painting; reset touches the widgets
 * directly and so belongs on the window thread.
 */
#include "widgets/job_progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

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
  text_->setTextFormat(Qt::PlainText);
  row->addWidget(bar_);
  row->addWidget(text_, 1);
  bar_->hide();
}

void JobProgress::reset() {
  bar_->hide();
  text_->clear();
}

void JobProgress::step(int done, int total, const std::string& current) {
  const QString name = ToQ(current);
  PostToGuiThread(this, [this, done, total, name] {
    if (total > 0) {
      bar_->setRange(0, total);
      bar_->setValue(done);
      bar_->setFormat(tr("%1 of %2").arg(done).arg(total));
      // The name goes in last, so a "%1" inside it is not taken for a placeholder. Step 3 of 10 on
      // a.htm reads "3 of 10: a.htm".
      text_->setText(tr("%1 of %2: %3").arg(done).arg(total).arg(name));
    } else {
      // The total is not known ahead: a busy bar and the count so far.
      bar_->setRange(0, 0);
      text_->setText(tr("%1: %2").arg(done).arg(name));
    }
    bar_->show();
  });
}

void JobProgress::finish(const std::string& summary) {
  const QString line = ToQ(summary);
  PostToGuiThread(this, [this, line] {
    bar_->hide();
    text_->setText(line);
  });
}

}  // namespace lark::desk
