// What the editor windows work with: the open blog's tables and their shared current
// rows, the record operations' context, the desktop's context (look, fonts, the entry
// editor's place, help), and the few ways they reach the desk (modal
// dialogs, file dialogs, the shell), each replaceable so that tests answer them
// without a modal loop.
#pragma once
#include <QString>
#include <functional>
#include <filesystem>
#include <memory>

#include "widgets/blog_tables.h"
#include "widgets/desk_context.h"
#include "editors/ui/html_bar.h"
#include "store/records.h"

class QDialog;
class QWidget;

namespace lark::desk {

class ThumbnailCache;

struct EditorEnv {
  // Without a desktop context the windows work with one of the environment's own.
  EditorEnv(BlogTables& tables, RecordContext& records, DeskContext* desk = nullptr);
  ~EditorEnv();

  BlogTables& tables;
  RecordContext& records;
  DeskLink desk;

  // Shows a dialog modally and returns its result.
  std::function<int(QDialog&)> runDialog = RunDialogModally;
  // An open-file dialog; an empty name when the person cancelled.
  std::function<QString(QWidget* parent, const QString& title, const QString& folder,
                        const QString& filter)>
      openFileName;
  // A save-file dialog starting on a suggested path; empty when cancelled.
  std::function<QString(QWidget* parent, const QString& suggested, const QString& filter)>
      saveFileName;
  // Hands a web address to the system shell.
  std::function<void(const QString& url)> openUrl;
  // Makes the page of an entry as typed, with the blog's template, and opens it; the
  // editor stays open. Unset where no blog's site can be made (the editor then shows
  // no Preview button).
  std::function<void(const BlogRec& entry)> previewEntry;
  // After the first Preview: the entry as typed, a moment after the typing stopped, so
  // that the preview follows the text; quiet when it cannot be made now.
  std::function<void(const BlogRec& entry)> refreshPreview;

  // The program's folder, where every file dialog starts.
  QString programFolder() const;

  // The thumbnails of the blog's pictures, kept while the program runs so that a
  // picker opened again shows them at once.
  ThumbnailCache& thumbnails();
  // The open blog's file, which the thumbnails are read from; empty when none is open.
  std::filesystem::path blogFile() const;

 private:
  std::unique_ptr<ThumbnailCache> thumbnails_;
};

// The dialog filters of the picture and extra-file dialogs.
QString PictureFilter();
QString ExtraFileFilter();

}  // namespace lark::desk
