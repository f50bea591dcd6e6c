/*
 * Shows a tick box that installs or removes a systemd user timer for the current blog, with a text
 * beneath it saying what is in force. The box is set from the unit files found on disk, so
 * setBlog() has to run whenever the blog or the set-up changes. A user's tick goes to turnOn() or
 * turnOff(), which change the files and then tell systemd through systemctl(). If systemd cannot
 * be used, the text offers a crontab line instead.
 */
#include "publish/ui/auto_publish.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "options/schedule_units.h"
#include "widgets/qt_text.h"

namespace lark::desk {

namespace {
// Milliseconds systemctl() waits for the program to start and then to end. The waits block the
// calling thread.
constexpr int kStartMs = 5000;
constexpr int kFinishMs = 20000;
}  // namespace

AutoPublishPanel::AutoPublishPanel(Setup setup, QWidget* parent)
    : QWidget(parent), setup_(std::move(setup)) {
  setObjectName("AutoPublishPanel");
  if (setup_.unitFolder.empty()) setup_.unitFolder = UserUnitFolder();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // The caption is a label of its own that wraps, so that at a large font the page asks
  // for no more width than the publish log beside the buttons; a click on it ticks.
  auto* row = new QHBoxLayout;
  cbAutoPublish = new QCheckBox(this);
  cbAutoPublish->setObjectName("cbAutoPublish");
  cbAutoPublish->setAccessibleName(tr("Publish scheduled entries automatically"));
  lblAutoPublish = new QLabel(tr("Publish scheduled entries automatically"), this);
  lblAutoPublish->setObjectName("lblAutoPublish");
  lblAutoPublish->setWordWrap(true);
  lblAutoPublish->setBuddy(cbAutoPublish);
  lblAutoPublish->installEventFilter(this);
  row->addWidget(cbAutoPublish, 0, Qt::AlignTop);
  row->addWidget(lblAutoPublish, 1);
  lblSchedule = new QLabel(this);
  lblSchedule->setObjectName("lblSchedule");
  lblSchedule->setWordWrap(true);
  lblSchedule->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long path in the crontab line must not widen the window.
  lblSchedule->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  column->addLayout(row);
  column->addWidget(lblSchedule);
  // Runs for a click on the box or its label, but not when setBlog() sets it. The signal goes out
  // last and reads the box again, because turnOn() may have cleared it.
  connect(cbAutoPublish, &QCheckBox::toggled, this, [this](bool on) {
    if (on)
      turnOn();
    else
      turnOff();
    emit scheduleChanged(scheduled());
  });
  // Starts with no blog: the box is disabled and the text empty.
  setBlog({});
}

// A label's buddy takes keyboard focus but not clicks, so the release is turned into a toggle
// here. The event still goes on to the base class.
bool AutoPublishPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblAutoPublish && event->type() == QEvent::MouseButtonRelease &&
      cbAutoPublish->isEnabled())
    cbAutoPublish->toggle();
  return QWidget::eventFilter(watched, event);
}

void AutoPublishPanel::setSetup(Setup setup) {
  setup_ = std::move(setup);
  if (setup_.unitFolder.empty()) setup_.unitFolder = UserUnitFolder();
  setBlog(blog_);
}

void AutoPublishPanel::setBlog(const std::filesystem::path& blog) {
  blog_ = blog;
  // Without this, showing that a timer is installed would fire toggled and write or remove its
  // files again.
  const QSignalBlocker quiet(cbAutoPublish);
  cbAutoPublish->setEnabled(!blog_.empty());
  cbAutoPublish->setChecked(!blog_.empty() && DueUnitsInstalled(setup_.unitFolder, blog_));
  describe();
}

bool AutoPublishPanel::scheduled() const { return !blog_.empty() && cbAutoPublish->isChecked(); }

QString AutoPublishPanel::timerName() const { return ToQ(DueUnitName(blog_) + ".timer"); }

// An empty error is the sign of success: a failed start, a timeout, a crash and a non-zero exit
// status each fill it.
AutoPublishPanel::Outcome AutoPublishPanel::systemctl(const QStringList& args) const {
  Outcome o;
  QProcess p;
  p.start(setup_.systemctl, QStringList{"--user"} + args);
  if (!p.waitForStarted(kStartMs)) {
    o.error = tr("%1 cannot be started: %2").arg(setup_.systemctl, p.errorString());
    return o;
  }
  if (!p.waitForFinished(kFinishMs)) {
    p.kill();
    // Waits for the killed process to end before its QProcess is destroyed.
    p.waitForFinished();
    o.error = tr("%1 did not answer").arg(setup_.systemctl);
    return o;
  }
  o.ran = p.exitStatus() == QProcess::NormalExit;
  o.exitCode = p.exitCode();
  o.output = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
  const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
  // Prefers the program's own message; a silent failure with status 3 reads "exit status 3".
  if (!o.ran || o.exitCode != 0) o.error = err.isEmpty() ? tr("exit status %1").arg(o.exitCode) : err;
  return o;
}

// The order matters: systemd must reload after the files are written before it can enable the new
// timer.
void AutoPublishPanel::turnOn() {
  if (blog_.empty()) return;
  try {
    WriteDueUnits(setup_.unitFolder, {setup_.cli, setup_.home, blog_});
  } catch (const std::exception& e) {
    // The box is cleared silently, as the signal would call turnOff() and replace the message
    // below.
    const QSignalBlocker quiet(cbAutoPublish);
    cbAutoPublish->setChecked(false);
    lblSchedule->setText(tr("The timer could not be written: %1").arg(ToQ(e.what())));
    return;
  }
  Outcome reload = systemctl({"daemon-reload"});
  // The box stays ticked and the files stay in place, since the open program then does the
  // publishing.
  if (!reload.error.isEmpty()) return showWithoutSystemd(reload.error);
  // "enable" alone would wait for the next log-in; "--now" also starts the timer at once.
  Outcome enable = systemctl({"enable", "--now", timerName()});
  if (!enable.error.isEmpty()) return showWithoutSystemd(enable.error);
  describe();
}

void AutoPublishPanel::turnOff() {
  if (blog_.empty()) return;
  // Disabled before its files go, so the manager forgets it; without a manager there
  // is nothing to disable.
  systemctl({"disable", "--now", timerName()});
  try {
    RemoveDueUnits(setup_.unitFolder, blog_);
  } catch (const std::exception& e) {
    lblSchedule->setText(tr("The timer could not be removed: %1").arg(ToQ(e.what())));
    return;
  }
  // Makes the manager drop the units whose files have just been removed.
  systemctl({"daemon-reload"});
  describe();
}

// Picks the text from the box's state, and asks systemd for the next run only when the box is
// ticked.
void AutoPublishPanel::describe() {
  if (!scheduled()) {
    lblSchedule->setText(blog_.empty() ? QString()
                                       : tr("Entries whose time comes are published when you "
                                            "publish, or while Larkpage is open and this is on."));
    return;
  }
  // "--value" leaves out the property name, so the output can be shown as it is; an empty one
  // reads "not planned".
  Outcome next = systemctl({"show", "-p", "NextElapseUSecRealtime", "--value", timerName()});
  if (!next.error.isEmpty()) return showWithoutSystemd(next.error);
  lblSchedule->setText(tr("The systemd user timer %1 looks every minute for what is due and "
                          "publishes it. Next run: %2")
                           .arg(timerName(), next.output.isEmpty() ? tr("not planned") : next.output));
}

void AutoPublishPanel::showWithoutSystemd(const QString& why) {
  QString line;
  try {
    // If no crontab line can be made for these paths, the reason takes its place and the rest of
    // the text still appears.
    line = ToQ(DueCrontabLine({setup_.cli, setup_.home, blog_}));
  } catch (const std::exception& e) {
    line = ToQ(e.what());
  }
  lblSchedule->setText(tr("systemd cannot run the timer here (%1). While Larkpage is open it "
                          "publishes what is due itself; to publish while it is closed, add "
                          "this line to your crontab (crontab -e):\n%2")
                           .arg(why, line));
}

}  // namespace lark::desk
