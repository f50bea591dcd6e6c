/*
 * Runs the extra-file picker, a BlogPicker with a link text box added, and returns the chosen
 * file's stored name with that text. As in the other pickers, an unaccepted dialog, no current row
 * or a record that cannot be read all come back as no choice.
 */
#include "editors/ui/get_file.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "editors/ui/editor_env.h"
#include "editors/ui/record_commands.h"
#include "store/blog_db.h"
#include "store/stored_files.h"
#include "widgets/mnemonics.h"

namespace lark::desk {

namespace {
ListLayout PickerFileSpec() {
  return {ListedTable::Files,
          {{"BlogFileName", "File Name", 300},
           {"BlogFileDate", "Date Added", 150},
           {"BlogFileSize", "File Size", 100}}};
}
}  // namespace

TSelectBlogFile::TSelectBlogFile(EditorEnv& env, QWidget* parent)
    : BlogPicker(env,
                  {BlogTable::Files, PickerFileSpec(), tr("Insert a File"), tr("Insert File"),
                   tr("Insert"), "ExtraFiles", tr("Add a File")},
                  parent) {
  edLinkText = new QLineEdit(this);
  edLinkText->setObjectName("edLinkText");
  extras()->addWidget(new QLabel(tr("Link Text"), this), 0, 0);
  extras()->addWidget(edLinkText, 1, 0);
  // Called last, when the link text box and its label already exist.
  GiveMnemonics(this);
}

QString TSelectBlogFile::linkText() const { return edLinkText->text(); }

void TSelectBlogFile::addRow() { RecordCommands(env_, this).addFile(); }

std::optional<FilePick> PickFile(EditorEnv& env, QWidget* parent) {
  TSelectBlogFile picker(env, parent);
  env.runDialog(picker);
  if (picker.myResult() != DialogResult::Accepted || !picker.currentKey()) return std::nullopt;
  std::optional<StoredFileRow> row =
      ReadFileRow(env.records.blog, static_cast<int32_t>(*picker.currentKey()));
  if (!row) return std::nullopt;
  // The link text is passed on as typed, untrimmed and possibly empty; the picker is still alive
  // here, so its box can be read.
  return FilePick{QString::fromStdString(row->name), picker.linkText()};
}

}  // namespace lark::desk
