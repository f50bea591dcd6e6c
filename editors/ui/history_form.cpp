/*
 * Compares the saved versions of an entry with the text now in the editor. The constructor
 * receives both, lists the versions and selects the first, and each change of row makes
 * showVersion run one word diff whose pieces fill both panes. Restore copies the selected version
 * into chosen_ and accepts the dialog; Close rejects it and leaves chosen_ empty. Nothing is
 * stored here, so the caller reads chosen() once the dialog has ended. A list row serves directly
 * as an index into versions_, so the two must keep the same order.
 */
#include "editors/ui/history_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "base/word_diff.h"
#include "widgets/qt_text.h"
#include "widgets/mnemonics.h"

namespace lark::desk {

namespace {

// Escaping comes first, or the break tags put in afterwards would be escaped too and show as text.
// CR LF is replaced before the single LF, so a pair gives one break and leaves no CR behind.
QString Html(const std::string& text) {
  return ToQ(text).toHtmlEscaped().replace("\r\n", "<br>").replace('\n', "<br>");
}

// One side of the comparison: the pieces it has, the ones only it has marked.
QString Side(const std::vector<DiffPiece>& pieces, DiffPiece::Kind own) {
  const DiffPiece::Kind other = own == DiffPiece::Kind::Removed ? DiffPiece::Kind::Added : DiffPiece::Kind::Removed;
  const char* mark = own == DiffPiece::Kind::Removed
                         ? "<span style=\"background:#f6c8c8;text-decoration:line-through\">"
                         : "<span style=\"background:#c8ecc8\">";
  QString out;
  for (const DiffPiece& p : pieces) {
    // For the pieces "old" (Removed), "new" (Added) and an unchanged "text", the Removed side
    // shows "old" struck through and then "text"; the Added side shows "new" in green and then
    // "text".
    if (p.kind == other) continue;
    if (p.kind == own)
      out += mark + Html(p.text) + "</span>";
    else
      out += Html(p.text);
  }
  return out;
}

}  // namespace

THistoryForm::THistoryForm(std::vector<lark::EntryVersion> versions, std::string current, QWidget* parent)
    : QDialog(parent), versions_(std::move(versions)), current_(std::move(current)) {
  setWindowTitle(tr("Entry History"));
  lbVersions = new QListWidget;
  lbVersions->setObjectName("lbVersions");
  for (const lark::EntryVersion& v : versions_) {
    QString item = ToQ(v.replacedAt.toStorage()) + "  " + ToQ(v.entry.BlogTitle);
    if (v.removed) item += tr("  (removed)");
    lbVersions->addItem(item);
  }
  memVersion = new QTextBrowser;
  memVersion->setObjectName("memVersion");
  memCurrent = new QTextBrowser;
  memCurrent->setObjectName("memCurrent");
  btnRestore = new QPushButton(tr("&Restore"));
  btnRestore->setObjectName("btnRestore");
  btnRestore->setToolTip(tr("Puts this version into the editor; Save stores it"));
  btnClose = new QPushButton(tr("&Close"));
  btnClose->setObjectName("btnClose");

  auto* left = new QWidget;
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(new QLabel(tr("The version (removed since: struck through)")));
  leftLayout->addWidget(memVersion);
  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(new QLabel(tr("The text being edited (added since: marked green)")));
  rightLayout->addWidget(memCurrent);
  auto* sides = new QSplitter;
  sides->addWidget(left);
  sides->addWidget(right);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnRestore);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(versions_.empty() ? tr("This entry has no earlier versions.")
                                                 : tr("Earlier versions, newest first:")));
  layout->addWidget(lbVersions);
  layout->addWidget(sides, 1);
  layout->addLayout(buttons);
  resize(900, 600);

  // Connected before setCurrentRow(0) below, so that this first selection already fills both
  // panes.
  connect(lbVersions, &QListWidget::currentRowChanged, this, &THistoryForm::showVersion);
  connect(btnRestore, &QPushButton::clicked, this, [this] {
    // The list reports row -1 when no row is current; the dialog then stays open.
    const int row = lbVersions->currentRow();
    if (row < 0 || row >= static_cast<int>(versions_.size())) return;
    chosen_ = versions_[static_cast<std::size_t>(row)];
    accept();
  });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  btnRestore->setEnabled(!versions_.empty());
  if (!versions_.empty()) lbVersions->setCurrentRow(0);
  GiveMnemonics(this);
}

void THistoryForm::showVersion(int row) {
  if (row < 0 || row >= static_cast<int>(versions_.size())) return;
  // The saved text goes first and the edited one second, which makes Removed mean "only in the
  // version" and Added "only in the editor".
  const auto pieces = DiffWords(versions_[static_cast<std::size_t>(row)].entry.BlogText, current_);
  memVersion->setHtml(Side(pieces, DiffPiece::Kind::Removed));
  memCurrent->setHtml(Side(pieces, DiffPiece::Kind::Added));
}

}  // namespace lark::desk
