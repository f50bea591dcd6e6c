// "Publish scheduled entries automatically" on the Publish page. On, it writes the open
// blog's systemd user timer and service (options/schedule_units.h), enables the timer
// with `systemctl --user` and shows when it runs next; off, it disables the timer and
// removes both units. Where systemd or a user manager is missing it says so and shows
// the crontab line instead. The main window runs the same check itself while the blog
// is open and this is on.
#pragma once
#include <QString>
#include <QStringList>
#include <QWidget>
#include <filesystem>

class QCheckBox;
class QLabel;

namespace lark::desk {

class AutoPublishPanel : public QWidget {
  Q_OBJECT
 public:
  struct Setup {
    std::filesystem::path unitFolder;  // empty: ~/.config/systemd/user
    QString systemctl = "systemctl";   // the program asked; tests name one of their own
    std::filesystem::path cli;         // wrenpost-cli, as the units start it
    std::filesystem::path home;        // the program folder it is given
  };
  explicit AutoPublishPanel(Setup setup, QWidget* parent = nullptr);
  const Setup& setup() const { return setup_; }
  // Another folder or systemctl (tests); the box shows the open blog's state there.
  void setSetup(Setup setup);

  // The open blog, or an empty path when none is: the box shows whether its timer is
  // installed, and is disabled without a blog.
  void setBlog(const std::filesystem::path& blog);
  bool scheduled() const;

  QCheckBox* cbAutoPublish = nullptr;
  QLabel* lblAutoPublish = nullptr;  // the box's caption
  QLabel* lblSchedule = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  void scheduleChanged(bool on);

 private:
  struct Outcome {
    bool ran = false;  // the program started and exited normally
    int exitCode = -1;
    QString output;    // standard output, trimmed
    QString error;     // what went wrong, in words
  };
  Outcome systemctl(const QStringList& args) const;
  void turnOn();
  void turnOff();
  // "Runs every minute ... Next run: ..." or the crontab line when systemd cannot help.
  void describe();
  void showWithoutSystemd(const QString& why);
  QString timerName() const;

  Setup setup_;
  std::filesystem::path blog_;
};

}  // namespace lark::desk
