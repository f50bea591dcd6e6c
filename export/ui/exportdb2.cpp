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

#include "widgets/job_runner.h"
#include "widgets/qt_text.h"
#include "widgets/tiled_title_bar.h"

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
  btnHelp_ = new QPushButton("Help", this);
  btnHelp_->setObjectName("btnHelp");
  btnClose_ = new QPushButton("Close", this);
  btnClose_->setObjectName("btnClose");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnExport_);
  buttons->addWidget(btnHelp_);
  buttons->addWidget(btnClose_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(titleBar_);
  layout->addLayout(form);
  layout->addLayout(buttons);
  resize(520, sizeHint().height());

  connect(btnDir_, &QPushButton::clicked, this, &TExportBlogForm1::chooseFolder);
  connect(btnExport_, &QPushButton::clicked, this, &TExportBlogForm1::runExport);
  connect(btnHelp_, &QPushButton::clicked, this, [this] {
    if (env_.openHelpTopic) env_.openHelpTopic("BlogsExport");
  });
  connect(btnClose_, &QPushButton::clicked, this, &TExportBlogForm1::reject);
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
  if (!chosen.isEmpty()) edExportDir_->setText(chosen);
}

void TExportBlogForm1::runExport() {
  if (exporting_ || !env_.jobs) return;
  const lark::ExportRequest r = request();
  auto written = std::make_shared<std::optional<fs::path>>();
  const bool started = env_.jobs->start(
      "Export Blog", [r, written](lark::JobContext& job) { *written = lark::ExportBlog(r, job); },
      [this, written](bool ok) {
        exporting_ = false;
        btnExport_->setEnabled(true);
        btnClose_->setEnabled(true);
        if (ok && *written) lastWritten_ = **written;
        emit exportFinished(ok && written->has_value());
      });
  if (!started) return;
  exporting_ = true;
  btnExport_->setEnabled(false);
  btnClose_->setEnabled(false);
}

void TExportBlogForm1::reject() {
  // The job writes into this window's values when it ends: the window waits for it.
  if (exporting_) return;
  QDialog::reject();
}

}  // namespace lark::desk
