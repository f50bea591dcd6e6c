// The main program at its start finds an installation that a killed updater left half
// done, completes it and says what it found.
#include <gtest/gtest.h>

#include <QMessageBox>

#include "app/ui/mainform.h"
#include "app/ui/program_run.h"
#include "tests/desktop/modal_driver.h"
#include "tests/support/temp_dir.h"
#include "updater/install_journal.h"
#include "widgets/single_instance_guard.h"

namespace lark::desk {
namespace {

namespace fs = std::filesystem;

TEST(InterruptedUpdateAtStart, TheMainProgramCompletesItAndSaysSo) {
  lark::test::TempDir top;
  const fs::path program = fs::canonical(top.path()) / "program";
  fs::create_directories(program);
  lark::test::WriteFileBytes(program / "readme.txt", "old readme");
  // Killed after its commit, before the one rename.
  lark::install::Journal journal;
  journal.state = lark::install::Journal::State::Commit;
  journal.entries = {{"readme.txt", ".~readme.txt.new.9", ""}};
  lark::install::WriteJournal(program, journal);
  lark::test::WriteFileBytes(program / ".~readme.txt.new.9", "new readme");

  QString said;
  lark::test::WhenModalShows([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    said = box->text();
    box->accept();
  });
  StartedProgram started = StartProgram(program, InstanceName(program), false);
  ASSERT_TRUE(started.window);
  EXPECT_NE(said.indexOf("It has now been completed (1 file)"), -1) << said.toStdString();
  EXPECT_EQ(lark::test::ReadFileBytes(program / "readme.txt"), "new readme");
  EXPECT_FALSE(fs::exists(program / lark::install::kJournalName));
  EXPECT_FALSE(fs::exists(program / ".~readme.txt.new.9"));
}

}  // namespace
}  // namespace lark::desk
