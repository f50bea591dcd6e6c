/*
 * Builds the export window and runs one export at a time through the job runner. runExport takes a
 * snapshot of the fields, locks the window and starts the job; the job leaves its outcome in two
 * shared values, and the ending callback hands it to exportEnded, which unlocks the window and
 * reports. exporting_ ties this together: it bars a second start, lets Stop act and keeps the
 * window from closing while the callback still needs it.
 */
#include "export/ui/exportdb2.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "base/job_stopped.h"
#include "widgets/job_runner.h"
#include "widgets/qt_text.h"
#include "widgets/tiled_title_bar.h"
#include "widgets/mnemonics.h"

namespace lark::desk {

namespace fs = std::filesystem;

TExportBlogForm1::TExportBlogForm1(const fs::path& blogFile, ExportWindowEnv env, QWidget* parent)
    : QDialog(parent), env_(std::move(env)), blogFile_(blogFile) {
  setObjectName("TExportBlogForm1");
  setWindowTitle("Export Blog As...");
  // Fixed when the window opens, so a second export of a type replaces the first.
  baseName_ = (env_.clock ? env_.clock->now() : lark::SystemClock().now()).toCompact();

  // The export window's title bar shows no background picture.
  titleBar_ = new TiledTitleBar("Export Blog", this);
  titleBar_->setBackground(QPixmap());

  edBlogFile_ = new QLineEdit(PathToQ(blogFile_), this);
  edBlogFile_->setObjectName("edBlogFile");
  edBlogFile_->setReadOnly(true);
  cbFileType_ = new QComboBox(this);
  cbFileType_->setObjectName("cbFileType");
  // An item carries its enum value as data, and request() reads that instead of the row number, so
  // the two need not match.
  for (lark::ExportType type : {lark::ExportType::Xls, lark::ExportType::Xml, lark::ExportType::Xlsx,
                               lark::ExportType::Markdown})
    cbFileType_->addItem(lark::ExportTypeCaption(type), static_cast<int>(type));
  cbFileType_->setCurrentIndex(0);
  edExportDir_ = new QLineEdit(PathToQ(env_.programFolder), this);
  edExportDir_->setObjectName("edExportDir");
  btnDir_ = new QPushButton("...", this);
  btnDir_->setObjectName("btnDir");
  edFileName_ = new QLineEdit(ToQ(baseName_), this);
  edFileName_->setObjectName("edFileName");
  // For display only: request() takes baseName_, not this field.
  edFileName_->setReadOnly(true);

  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(edExportDir_, 1);
  folderRow->addWidget(btnDir_);
  auto* form = new QFormLayout;
  form->addRow("Blog File:", edBlogFile_);
  form->addRow("Save Blog as File Type:", cbFileType_);
  form->addRow("Blog Export Directory:", folderRow);
  form->addRow("Blog Export File Name:", edFileName_);

  btnExport_ = new QPushButton("Export", this);
  btnExport_->setObjectName("btnExport");
  btnStop_ = new QPushButton("Stop", this);
  btnStop_->setObjectName("btnStop");
  btnStop_->hide();
  btnHelp_ = new QPushButton("Help", this);
  btnHelp_->setObjectName("btnHelp");
  btnClose_ = new QPushButton("Close", this);
  btnClose_->setObjectName("btnClose");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnExport_);
  buttons->addWidget(btnStop_);
  buttons->addWidget(btnHelp_);
  buttons->addWidget(btnClose_);

  lblResult_ = new QLabel(this);
  lblResult_->setObjectName("lblResult");
  lblResult_->setWordWrap(true);
  lblResult_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(titleBar_);
  layout->addLayout(form);
  layout->addWidget(lblResult_);
  layout->addLayout(buttons);
  // Comes after the layout is filled, since the height is taken from its size hint.
  resize(520, sizeHint().height());

  connect(btnDir_, &QPushButton::clicked, this, &TExportBlogForm1::chooseFolder);
  connect(btnExport_, &QPushButton::clicked, this, &TExportBlogForm1::runExport);
  connect(btnStop_, &QPushButton::clicked, this, [this] {
    // Without the exporting_ test the button could stop a job that the runner has from elsewhere.
    if (exporting_ && env_.jobs) env_.jobs->stop();
  });
  connect(btnHelp_, &QPushButton::clicked, this, [this] {
    if (env_.openHelpTopic) env_.openHelpTopic("BlogsExport");
  });
  connect(btnClose_, &QPushButton::clicked, this, &TExportBlogForm1::reject);
  GiveMnemonics(this);
}

lark::ExportRequest TExportBlogForm1::request() const {
  lark::ExportRequest r;
  r.blogFile = blogFile_;
  r.type = static_cast<lark::ExportType>(cbFileType_->currentData().toInt());
  r.folder = QToPath(edExportDir_->text());
  r.baseName = baseName_;
  return r;
}

void TExportBlogForm1::chooseFolder() {
  if (!env_.chooseFolder) return;
  const QString chosen = env_.chooseFolder(this, "Blog Export Directory", PathToQ(env_.programFolder));
  // An empty answer leaves the typed folder as it was.
  if (!chosen.isEmpty()) edExportDir_->setText(chosen);
}

void TExportBlogForm1::runExport() {
  if (exporting_ || !env_.jobs) return;
  // Copied here because the job runs on the worker thread, where widgets may not be read.
  const lark::ExportRequest r = request();
  // Held jointly by the two lambdas, which can outlive this call: the job fills the values, the
  // ending callback reads them.
  auto written = std::make_shared<std::optional<fs::path>>();
  auto stopped = std::make_shared<std::string>();
  // The window is in its exporting state before the job can end.
  exporting_ = true;
  lblResult_->clear();
  btnExport_->setEnabled(false);
  btnClose_->setEnabled(false);
  btnStop_->show();
  btnStop_->setFocus();
  const bool started = env_.jobs->start(
      "Export Blog",
      [r, written, stopped](lark::JobContext& job) {
        try {
          *written = lark::ExportBlog(r, job);
        } catch (const lark::JobStopped& e) {
          *stopped = e.what();
          // Only the message is kept here; throwing on lets the runner see the stop as well.
          throw;
        }
      },
      [this, written, stopped](bool ok) {
        // ExportBlog can end normally without a file, when the folder could not be created, so ok
        // alone does not mean success. lastWritten_ changes only with a file written; a failed run
        // keeps the earlier path.
        if (ok && *written) lastWritten_ = **written;
        exportEnded(ok && written->has_value(), ToQ(*stopped));
      });
  // A refused start has to undo the locked state, or Export and Close would stay disabled.
  if (!started) exportEnded(false, QString());
}

void TExportBlogForm1::exportEnded(bool ok, const QString& stopped) {
  exporting_ = false;
  // Must come before the setFocus below: a disabled button cannot take the focus.
  btnExport_->setEnabled(true);
  btnClose_->setEnabled(true);
  btnStop_->hide();
  // The focus goes back where it was, not on to the next button.
  btnExport_->setFocus();
  // After a stop the message stays as the result, since ok is false and the next line returns.
  // Other failures leave the label empty, as runExport cleared it.
  if (!stopped.isEmpty()) lblResult_->setText(stopped);
  if (!ok) return;
  const fs::path folder = lastWritten_.parent_path();
  lblResult_->setText(QString("Written: %1").arg(PathToQ(lastWritten_)));
  // Sent before the question below, so listeners need not wait for the answer.
  emit exportFinished(true);
  // The order of the tests matters: no question without a prompt, no opening without a yes, and
  // the error only when openFolder was called and returned false.
  if (env_.prompt && env_.prompt->confirmYesNo("The blog was exported as \"" + lastWritten_.filename().string() +
                                               "\" into the folder\n" + folder.string() + "\n\nOpen the folder?") &&
      env_.openFolder && !env_.openFolder(folder))
    env_.prompt->error("The folder could not be opened:\n" + folder.string());
}

// QDialog also brings Esc and the window's own close button here, so this one test covers every
// usual way of closing.
void TExportBlogForm1::reject() {
  // The job writes into this window's values when it ends: the window waits for it.
  if (exporting_) return;
  QDialog::reject();
}

}  // namespace lark::desk
