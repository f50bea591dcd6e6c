// Scheduled entries at the desk: the entry list and the editor say which entries are
// held, "Publish scheduled entries automatically" writes and removes the timer through
// systemctl (or shows the crontab line without it), and the open program publishes
// what is due itself.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "editors/ui/entry_form.h"
#include "editors/ui/wqDateEdit.h"
#include "options/schedule_units.h"
#include "publish/ui/auto_publish.h"
#include "store/blog_options.h"
#include "store/due_check.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/editor_fixture.h"
#include "tests/support/blog_builder.h"
#include "tests/support/temp_dir.h"

namespace lark::desk {
namespace {

namespace fs = std::filesystem;
using lark::test::BlogBuilder;
using lark::test::Entry;

// Tests in this group give the builder its entries and options before Open(); once the blog is
// open, they change options through blog.options() instead.
class ScheduledEntriesTest : public test::EditorFixture {};

TEST_F(ScheduledEntriesTest, TheEntryListMarksHeldEntriesUntilTheirTime) {
  builder.entry(Entry("later").at(2008, 2, 1, 9));
  // The boundary case: an entry dated exactly at the clock's time counts as due, so row 1 below
  // carries no mark. Only a later time is held.
  builder.entry(Entry("sooner").at(2008, 1, 31, 17, 5, 9));  // the fixture clock's time
  builder.entry(Entry("past").at(2008, 1, 2));
  builder.options([](BlogOptionsRec& o) { o.HoldFutureEntries = 1; });
  Open();
  EntryListModel* m = tables.entries();
  // The model judges "held" by this clock, so moving the clock with set() is enough to change what
  // the cells say.
  m->setClock(&clock);
  ASSERT_EQ(m->rowCount(), 3);
  // Asks the model afresh at each call, so the same row can be compared before and after the clock
  // or the options change.
  auto cell = [m](int row, int role = Qt::DisplayRole) { return m->index(row, 0).data(role); };
  // Rows run newest first, whatever the order of the builder calls: 1 February, 31 January, 2
  // January.
  EXPECT_EQ(cell(0).toString(), "2008-02-01 09:00:00  Scheduled");
  EXPECT_EQ(cell(0, CellTextColorRole).value<QColor>(), QColor(Qt::gray));
  EXPECT_TRUE(cell(0, CellCustomRole).toBool());
  EXPECT_EQ(cell(1).toString(), "2008-01-31 17:05:09");
  EXPECT_FALSE(cell(1, CellCustomRole).toBool());
  EXPECT_EQ(cell(2).toString(), "2008-01-02 12:00:00");

  // Exactly the time of row 0. The mark goes without the list being reloaded, because it is worked
  // out when the cell is read.
  clock.set({2008, 2, 1, 9, 0, 0});
  EXPECT_EQ(cell(0).toString(), "2008-02-01 09:00:00");

  // A blog that does not hold entries marks none.
  clock.set({2008, 1, 1, 0, 0, 0});
  // The clock now stands before all three entries, so each would be marked if the option were
  // still on; that makes the missing marks the work of the option alone.
  blog.options().HoldFutureEntries = 0;
  for (int row = 0; row < 3; ++row) EXPECT_FALSE(cell(row).toString().contains("Scheduled"));
}

TEST_F(ScheduledEntriesTest, TheEditorSaysWhenTheEntryIsHeld) {
  builder.options([](BlogOptionsRec& o) { o.HoldFutureEntries = 1; });
  Open();
  TBlogEntryForm form(env);
  BlogRec rec;
  // The fixture clock stands at 17:05:09, so this is the smallest step into the future that the
  // editor must report.
  rec.BlogDateTime = {2008, 1, 31, 17, 5, 10};  // a second after the clock
  form.setMyBlogRec(rec);
  form.show();
  EXPECT_TRUE(form.lblHeld->isVisible());
  EXPECT_TRUE(form.lblHeld->text().startsWith("Scheduled"));
  // 30 January lies before the clock's day whatever the time of day, so the label goes as soon as
  // the date is edited, with nothing saved.
  form.edDate->setDate(QDate(2008, 1, 30));
  EXPECT_FALSE(form.lblHeld->isVisible());
  form.edDate->setDate(QDate(2009, 1, 30));
  EXPECT_TRUE(form.lblHeld->isVisible());

  blog.options().HoldFutureEntries = 0;
  TBlogEntryForm open(env);
  open.setMyBlogRec(rec);
  // isVisible() is false for any child of a window not yet shown; without show() the check below
  // would pass for the wrong reason.
  open.show();
  EXPECT_FALSE(open.lblHeld->isVisible());
  form.close();
  open.close();
}

// A systemctl that notes each command line and answers as a user manager would.
struct FakeSystemctl {
  // Must stay the first member: program and calls are built from it, and members are initialised
  // in the order they are declared.
  lark::test::TempDir dir;
  fs::path program = dir / "systemctl";
  fs::path calls = dir / "calls";
  FakeSystemctl() {
    // The script appends its arguments as one line per call and exits with success. Only the
    // question about the next run gets an answer on its output.
    lark::test::WriteFileBytes(
        program, "#!/bin/sh\necho \"$*\" >> '" + calls.string() +
                     "'\ncase \"$*\" in *NextElapseUSecRealtime*) echo 'Tue 2027-01-05 10:01:00 UTC';; esac\n");
    // A freshly written file lacks the execute bit, and the panel has to start this one as a
    // program.
    fs::permissions(program, fs::perms::owner_all);
  }
  // The first call creates the file, so an empty text means systemctl was not run at all.
  std::string log() const { return fs::exists(calls) ? lark::test::ReadFileBytes(calls) : ""; }
};

TEST(AutoPublishPanel, OnWritesAndEnablesTheTimerOffDisablesAndRemovesIt) {
  lark::test::TempDir dir;
  FakeSystemctl systemctl;
  // The space in the name makes the quotes around the path in the service file matter.
  const fs::path blog = dir / "my blog.zdb";
  const fs::path units = dir / "units";
  AutoPublishPanel panel({units, QString::fromStdString(systemctl.program.string()),
                          "/usr/bin/wrenpost-cli", dir / "home"});
  EXPECT_FALSE(panel.cbAutoPublish->isEnabled());
  panel.setBlog(blog);
  EXPECT_FALSE(panel.cbAutoPublish->isChecked());
  EXPECT_TRUE(systemctl.log().empty());

  const std::string timer = DueUnitName(blog) + ".timer";
  panel.cbAutoPublish->setChecked(true);
  EXPECT_TRUE(panel.scheduled());
  EXPECT_TRUE(DueUnitsInstalled(units, blog));
  EXPECT_NE(lark::test::ReadFileBytes(DueUnitPaths(units, blog).service)
                .find("publish-due \"" + blog.string() + "\""),
            std::string::npos);
  // The order counts: systemd must reload before it knows the new unit files, and the timer must
  // be enabled before its next run can be asked for.
  EXPECT_EQ(systemctl.log(), "--user daemon-reload\n--user enable --now " + timer +
                                 "\n--user show -p NextElapseUSecRealtime --value " + timer + "\n");
  EXPECT_TRUE(panel.lblSchedule->text().endsWith("Next run: Tue 2027-01-05 10:01:00 UTC"))
      << panel.lblSchedule->text().toStdString();

  // The box follows the files: another blog has none, this one has them again.
  panel.setBlog(dir / "other.zdb");
  EXPECT_FALSE(panel.cbAutoPublish->isChecked());
  panel.setBlog(blog);
  EXPECT_TRUE(panel.cbAutoPublish->isChecked());

  // Starts the log anew, so the comparison below sees only the calls made by switching off.
  fs::remove(systemctl.calls);
  panel.cbAutoPublish->setChecked(false);
  EXPECT_FALSE(DueUnitsInstalled(units, blog));
  EXPECT_FALSE(fs::exists(DueUnitPaths(units, blog).service));
  // Switching off runs the other way: the timer is disabled first, and the reload comes last so
  // that systemd drops the removed units.
  EXPECT_EQ(systemctl.log(), "--user disable --now " + timer + "\n--user daemon-reload\n");
}

TEST(AutoPublishPanel, WithoutSystemdItSaysSoAndShowsTheCrontabLine) {
  lark::test::TempDir dir;
  const fs::path blog = dir / "my blog.zdb";
  const DueCommand command{"/usr/bin/wrenpost-cli", dir / "home", blog};
  // Two ways to fail: the first program does not exist and cannot start, the second starts but
  // exits with an error. Both must lead to the same text.
  for (const QString& systemctl :
       {QString::fromStdString((dir / "no-such-systemctl").string()), QString("/bin/false")}) {
    SCOPED_TRACE(systemctl.toStdString());
    AutoPublishPanel panel({dir / "units", systemctl, command.cli, command.home});
    // The box is disabled until a blog is set, so this has to come before the click.
    panel.setBlog(blog);
    // The caption ticks the box as the box does.
    QTest::mouseClick(panel.lblAutoPublish, Qt::LeftButton);
    ASSERT_TRUE(panel.cbAutoPublish->isChecked());
    const QString text = panel.lblSchedule->text();
    EXPECT_TRUE(text.startsWith("systemd cannot run the timer here")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString::fromStdString(DueCrontabLine(command)))) << text.toStdString();
    // While the program is open it still publishes what is due itself.
    EXPECT_TRUE(panel.scheduled());
    // Both rounds share one units folder, and the box follows the files found there. Left ticked,
    // it could start the next round ticked, and the click would then switch it off.
    panel.cbAutoPublish->setChecked(false);
  }
}

TEST(MainWindowSchedule, TheOpenProgramPublishesWhatIsDueAsAJob) {
  test::DesktopFixture f;
  const fs::path destination = f.dir / "www";
  BlogBuilder b(f.dir / "due.zdb");
  b.entry(Entry("Out in the open").at(2008, 1, 1));
  b.options([&](BlogOptionsRec& o) {
    o.HoldFutureEntries = 1;
    o.PublishingLocation = 1;
    o.FileCopyDestination = destination.string();
  });
  b.build();
  FakeSystemctl systemctl;
  TtheMainForm& w = f.make();
  // Changes only the unit folder and systemctl, keeping the rest of the window's setup. It has to
  // be in place before the box is ticked, or the test would reach for the user's own timers.
  AutoPublishPanel::Setup schedule = w.autoPublishPanel()->setup();
  schedule.unitFolder = f.dir / "units";
  schedule.systemctl = QString::fromStdString(systemctl.program.string());
  w.autoPublishPanel()->setSetup(schedule);
  ASSERT_TRUE(w.openBlogFile(f.dir / "due.zdb"));
  // Not scheduled: the program leaves the blog alone.
  EXPECT_FALSE(w.publishDueIfAny());
  w.autoPublishPanel()->cbAutoPublish->setChecked(true);

  // True means a job was started, not that it has finished; the page may be read only once the
  // window is no longer busy.
  ASSERT_TRUE(w.publishDueIfAny());  // no run recorded yet
  ASSERT_TRUE(test::WaitFor([&] { return !w.busy(); }));
  EXPECT_NE(lark::test::ReadFileBytes(destination / "index.html").find("Out in the open"),
            std::string::npos);
  EXPECT_TRUE(f.prompt.errors.empty());
  // Everything is out: the next look starts nothing.
  EXPECT_FALSE(w.publishDueIfAny());
  w.autoPublishPanel()->cbAutoPublish->setChecked(false);
}

}  // namespace
}  // namespace lark::desk
