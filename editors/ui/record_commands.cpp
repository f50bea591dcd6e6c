/*
 * Connects the main window's commands to the record operations and keeps the lists in step with
 * the blog. A command runs as a lambda inside guarded(), takes the current key from env_.tables
 * where it needs one, and calls an operation that works on env_.records. The operation's result
 * decides whether a table is read again. Commands that add or bring back a row then make its key
 * current, while edits and removals only refresh.
 */
#include "editors/ui/record_commands.h"

#include "editors/ui/history_form.h"
#include "store/blog_db.h"
#include "store/entry_versions.h"

#include <QFileInfo>
#include <stdexcept>

#include "widgets/thumbnail_maker.h"

#include "base/errors.h"
#include "editors/ui/cat_list.h"
#include "editors/ui/editor_env.h"
#include "editors/ui/entry_form.h"
#include "store/blog_db.h"
#include "store/recovery.h"
#include "store/stored_files.h"

namespace lark::desk {

namespace {

// -1 stands for "no current row" and is handed to the record operation like any other key.
int32_t KeyOf(std::optional<qint64> key) { return key ? static_cast<int32_t>(*key) : -1; }

}  // namespace

// Catches std::runtime_error and what derives from it, std::filesystem::filesystem_error included;
// a std::logic_error or std::bad_alloc passes through. A return inside a command's lambda ends
// only the lambda, so code after guarded() still runs.
void RecordCommands::guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::runtime_error& e) {
    // The blog's own errors and those of the file underneath (a locked or damaged
    // file) are shown the same way; the command is then over and nothing was half-saved.
    env_.records.prompt.error(e.what());
  }
}

void RecordCommands::addEntry() {
  guarded([&] {
    DesktopRecordEditor editor(env_, window_);
    std::optional<int32_t> key = AddEntry(env_.records, editor);
    // Without a key there is no row to show, so the list and its current row stay as they were.
    if (!key) return;
    // Read again first, so that the new key is among the rows when it is made current.
    env_.tables.refresh(BlogTable::Blog);
    env_.tables.selection(BlogTable::Blog).setCurrentKey(*key);
  });
}

void RecordCommands::editEntry() {
  guarded([&] {
    DesktopRecordEditor editor(env_, window_);
    const int32_t key = KeyOf(env_.tables.selection(BlogTable::Blog).currentKey());
    if (EditEntry(env_.records, editor, key)) env_.tables.refresh(BlogTable::Blog);
  });
}

void RecordCommands::removeEntry() {
  guarded([&] {
    const int32_t key = KeyOf(env_.tables.selection(BlogTable::Blog).currentKey());
    if (RemoveEntry(env_.records, key)) env_.tables.refresh(BlogTable::Blog);
  });
}

void RecordCommands::showRemovedEntries() {
  guarded([&] {
    THistoryForm list(RemovedEntries(env_.records.blog), std::string(), window_);
    list.setWindowTitle(QObject::tr("Removed Entries"));
    env_.runDialog(list);
    // What counts is the row chosen in the list, not how the dialog was closed.
    if (!list.chosen()) return;
    const std::optional<int32_t> key =
        RestoreEntryVersion(env_.records.blog, list.chosen()->key, env_.records.clock.now(),
                            VersionLimitsOf(env_.records.blog.options()));
    if (!key) return;
    env_.tables.refresh(BlogTable::Blog);
    // Goes by the key the restore returned, not by the one picked in the list.
    env_.tables.selection(BlogTable::Blog).setCurrentKey(*key);
  });
}

void RecordCommands::showCategoryList() {
  guarded([&] { ShowCategoryList(env_, window_); });
}

void RecordCommands::addCategory() {
  guarded([&] {
    DesktopRecordEditor editor(env_, window_);
    std::optional<int32_t> key = AddCategory(env_.records, editor);
    if (!key) return;
    env_.tables.refresh(BlogTable::Category);
    env_.tables.selection(BlogTable::Category).setCurrentKey(*key);
  });
}

void RecordCommands::editCategory() {
  guarded([&] {
    DesktopRecordEditor editor(env_, window_);
    const int32_t key = KeyOf(env_.tables.selection(BlogTable::Category).currentKey());
    if (EditCategory(env_.records, editor, key)) {
      env_.tables.refresh(BlogTable::Category);
      env_.tables.refresh(BlogTable::Blog);  // the entry list shows category titles
    }
  });
}

void RecordCommands::removeCategory() {
  guarded([&] {
    const int32_t key = KeyOf(env_.tables.selection(BlogTable::Category).currentKey());
    if (RemoveCategory(env_.records, key)) {
      env_.tables.refresh(BlogTable::Category);
      env_.tables.refresh(BlogTable::Blog);
    }
  });
}

// The common path of addPicture() and addFile(), which differ only in caption, filter, store
// function and table. A given path skips the file chooser.
void RecordCommands::addStored(const QString& given, const QString& caption,
                               const QString& filter, AddStoredFn add, BlogTable table) {
  guarded([&] {
    QString path =
        given.isEmpty() ? env_.openFileName(window_, caption, env_.programFolder(), filter) : given;
    if (path.isEmpty()) return;
    AddResult r = add(env_.records, path.toStdString());
    if (r.outcome != AddOutcome::Added) return;
    env_.tables.refresh(table);
    env_.tables.selection(table).setCurrentKey(r.key);
  });
}

void RecordCommands::addPicture(const QString& given) {
  addStored(given, QObject::tr("Add a Picture"), PictureFilter(), AddPicture, BlogTable::Pictures);
}

// Sorts the results into three lists declared outside the guarded part. An exception ends the
// loop, so later paths are not tried, but pictures stored before it are still shown and returned.
// For two pictures with a text file between them, both stored, the message names the text file and
// the second picture becomes current.
std::vector<PictureRow> RecordCommands::addDroppedPictures(const QStringList& paths) {
  std::vector<PictureRow> added;
  QStringList refused, failed;
  guarded([&] {
    for (const QString& path : paths) {
      const QString name = QFileInfo(path).fileName();
      if (!IsPictureFile(path)) {
        refused << name;
        continue;
      }
      AddResult r = AddPicture(env_.records, path.toStdString());
      if (r.outcome == AddOutcome::Failed) failed << name + ": " + QString::fromStdString(r.failure);
      // An outcome that is neither Added nor Failed gets no line in the message.
      if (r.outcome != AddOutcome::Added) continue;
      // Read back by key, so the caller gets the stored row; a picture whose row is not found is
      // left out of the result.
      if (std::optional<PictureRow> row = ReadPictureRow(env_.records.blog, r.key)) added.push_back(*row);
    }
  });
  // One refresh serves the whole batch, and none is made when nothing was added.
  if (!added.empty()) {
    env_.tables.refresh(BlogTable::Pictures);
    env_.tables.selection(BlogTable::Pictures).setCurrentKey(added.back().key);
  }
  QString message;
  if (!refused.isEmpty())
    message += QObject::tr("Only pictures can be added here. Not added, as they are not pictures:") +
               "\n\n" + refused.join("\n");
  if (!failed.isEmpty()) {
    // The blank line is only needed when refused names stand above.
    if (!message.isEmpty()) message += "\n\n";
    message += QObject::tr("These pictures could not be added:") + "\n\n" + failed.join("\n");
  }
  if (!message.isEmpty()) env_.records.prompt.error(message.toStdString());
  return added;
}

void RecordCommands::removePicture() {
  guarded([&] {
    const int32_t key = KeyOf(env_.tables.selection(BlogTable::Pictures).currentKey());
    if (RemovePicture(env_.records, key)) env_.tables.refresh(BlogTable::Pictures);
  });
}

void RecordCommands::addFile(const QString& given) {
  addStored(given, QObject::tr("Add a File"), ExtraFileFilter(), AddFile, BlogTable::Files);
}

// The row is read for its name, which makes the suggested target; the saving itself goes by the
// key. No table is refreshed.
void RecordCommands::saveFileAs() {
  guarded([&] {
    const int32_t key = KeyOf(env_.tables.selection(BlogTable::Files).currentKey());
    std::optional<StoredFileRow> row = ReadFileRow(env_.records.blog, key);
    if (!row) return;
    const std::filesystem::path suggested =
        SaveFileAsSuggestion(env_.records.blog.programFolder(), row->name);
    QString target = env_.saveFileName(window_, QString::fromStdString(suggested.string()),
                                       ExtraFileFilter());
    if (target.isEmpty()) return;
    SaveFileAs(env_.records.blog, key, target.toStdString());
  });
}

void RecordCommands::removeFile() {
  guarded([&] {
    const int32_t key = KeyOf(env_.tables.selection(BlogTable::Files).currentKey());
    if (RemoveFile(env_.records, key)) env_.tables.refresh(BlogTable::Files);
  });
}

void RecordCommands::offerRecovery() {
  guarded([&] {
    DesktopRecordEditor editor(env_, window_);
    // The result is a number: at 0 both lists are left alone, above 0 both are read again and no
    // row is made current.
    if (OfferRecovery(env_.records, editor) > 0) {
      env_.tables.refresh(BlogTable::Blog);
      env_.tables.refresh(BlogTable::Category);
    }
  });
}

}  // namespace lark::desk
