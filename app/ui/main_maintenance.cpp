// The main window's maintenance commands: backup and compaction of the open blog as
// jobs on the worker thread, repair of a blog that is not open.
#include <QFileDialog>

#include "app/ui/mainform.h"
#include "store/backup.h"
#include "store/blog_db.h"
#include "store/compact.h"
#include "store/repair.h"
#include "store/ui/get_back.h"
#include "widgets/blog_tables.h"
#include "widgets/job_runner.h"
#include "widgets/qt_text.h"

namespace lark::desk {

namespace {
const char* const kRepairFilter = "Larkpage File (*.zdb);;All Files (*)";
}  // namespace

std::string CompactQuestion(const std::filesystem::path& blog) {
  return "Compact Blog writes every entry, picture and file of \"" + blog.filename().string() +
         "\" into a fresh, smaller copy, checks the copy and then puts it in place of the blog "
         "file. The blog is closed meanwhile and opened again at the end.\n\nCompact the blog now?";
}

std::string RepairQuestion(const std::filesystem::path& blog) {
  return "Repair Blog copies every row that can still be read from \"" + blog.string() +
         "\" into a new blog file, which then takes its name. The damaged file is kept beside it as \"" +
         blog.stem().string() + ".old\", and a repair log lists what could not be read.\n\nRepair this blog now?";
}

void TtheMainForm::backupBlog() {
  if (busy() || !blogOpen()) return;
  BackupDialogEnv env;
  env.desk = desk_.get();
  env.openHelpTopic = [this](const QString& topic) { openHelpTopic(topic); };
  env.programFolder = programFolder_;
  env.chooseFolder = [this](QWidget* parent, const QString& caption, const QString& start) {
    return chooseFolder ? chooseFolder(caption, start) : QFileDialog::getExistingDirectory(parent, caption, start);
  };
  auto questions = std::make_shared<DesktopBackupQuestions>(this, env);
  questions->runDialog = runBackupDialog;
  runJob(
      "Backup Blog",
      [this, questions](lark::JobContext& job) {
        BackupBlog(*blog_, *questions, job.prompt, job.status, job.cancel);
      },
      [this](bool) { afterMaintenance(); }, Stop::Offered);
}

void TtheMainForm::compactBlog() {
  if (busy() || !blogOpen()) return;
  if (!prompt_->confirmYesNo(CompactQuestion(blog_->path()))) return;
  runJob(
      "Compact Blog",
      [this](lark::JobContext& job) { CompactBlog(*blog_, job.prompt, job.status, job.cancel); },
      [this](bool) { afterMaintenance(); }, Stop::Offered);
}

void TtheMainForm::afterMaintenance() {
  // The job reopened the blog; when that failed, the window says no blog is open
  // rather than showing lists of a closed file.
  if (blog_->isOpen()) {
    tables_->attach(blog_.get());
    return;
  }
  tables_->detach();
  enterNoBlog();
}

void TtheMainForm::repairBlog() {
  if (busy() || blogOpen()) return;
  const QString chosen = chooseOpenFile("Please choose a Blog to Repair", kRepairFilter);
  if (chosen.isEmpty()) return;
  const std::filesystem::path path = QToPath(chosen);
  if (!prompt_->confirmYesNo(RepairQuestion(path))) return;
  // No blog is open, so not runJob; Stop is offered all the same.
  offerStop_ = true;
  jobs_->start("Repair Blog", [path](lark::JobContext& job) {
    RepairBlog(path, job.prompt, job.status, nullptr, job.cancel);
  });
  offerStop_ = false;
}

}  // namespace lark::desk
