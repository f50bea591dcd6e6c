// The main window's entry, category, picture and file commands: each takes the current
// row of its table from the shared selection, runs the record operation, reads the
// table again and makes the row it wrote current. Unexpected failures end the command
// with the error box and leave the program running.
#pragma once
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <vector>

#include "widgets/blog_tables.h"
#include "store/stored_files.h"

namespace lark::desk {

struct EditorEnv;

class RecordCommands {
 public:
  RecordCommands(EditorEnv& env, QWidget* window) : env_(env), window_(window) {}

  void addEntry();
  void editEntry();
  void removeEntry();
  // The removed entries that can come back from their history; the one chosen returns.
  void showRemovedEntries();
  void showCategoryList();
  void addCategory();
  void editCategory();
  void removeCategory();
  // With an empty path, asks for the file first (the main window's "Add Picture").
  void addPicture(const QString& path = {});
  void removePicture();
  // Files dropped onto a window: each picture among them is stored as "Add Picture"
  // stores it (asking before one replaces a picture of the same name); files that are
  // not pictures are refused, and one message names them and any that could not be
  // stored. Returns the pictures stored, in the order given; the last one is current.
  std::vector<PictureRow> addDroppedPictures(const QStringList& paths);
  void addFile(const QString& path = {});
  void saveFileAs();
  void removeFile();
  // After a blog is opened: offers back what the editor held when the program stopped.
  void offerRecovery();

 private:
  // Runs one command at the boundary where unexpected failures are shown.
  void guarded(const std::function<void()>& command);
  // A picture or extra file: asked for unless given, stored by add, then made the
  // current row of its table.
  using AddStoredFn = AddResult (*)(RecordContext&, const std::filesystem::path&);
  void addStored(const QString& given, const QString& caption, const QString& filter,
                 AddStoredFn add, BlogTable table);

  EditorEnv& env_;
  QPointer<QWidget> window_;
};

}  // namespace lark::desk
