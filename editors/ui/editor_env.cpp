/*
 * Gives the editor windows their default ways to the desk, Qt's file dialogs and the shell, and a
 * thumbnail cache made on first use. The constructor fills the function members, which can be
 * replaced afterwards; the two preview functions stay unset here.
 */
#include "editors/ui/editor_env.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include "store/blog_db.h"
#include "widgets/thumbnail_cache.h"

namespace lark::desk {

EditorEnv::EditorEnv(BlogTables& t, RecordContext& r, DeskContext* d)
    : tables(t), records(r), desk(d) {
  openFileName = [](QWidget* parent, const QString& title, const QString& folder,
                    const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
  };
  saveFileName = [](QWidget* parent, const QString& suggested, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, QString(), suggested, filter);
  };
  // fromUserInput completes an address typed without its scheme.
  openUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl::fromUserInput(url)); };
}

// Defined here because the header merely declares ThumbnailCache, and unique_ptr needs the
// complete type to delete it.
EditorEnv::~EditorEnv() = default;

ThumbnailCache& EditorEnv::thumbnails() {
  if (!thumbnails_) thumbnails_ = std::make_unique<ThumbnailCache>();
  return *thumbnails_;
}

std::filesystem::path EditorEnv::blogFile() const {
  return records.blog.isOpen() ? records.blog.path() : std::filesystem::path();
}

QString EditorEnv::programFolder() const {
  return QString::fromStdString(records.blog.programFolder().string());
}

// "Pictures|*.jpg;*.gif;*.png|All Files|*.*" in Qt's form.
QString PictureFilter() { return "Pictures (*.jpg *.gif *.png);;All Files (*)"; }

// "All Files|*.*|Programs|*.exe|Zip Files|*.zip|Pictures|*.gif;*.png;*.jpg;*.jpeg".
QString ExtraFileFilter() {
  return "All Files (*);;Programs (*.exe);;Zip Files (*.zip);;Pictures (*.gif *.png *.jpg *.jpeg)";
}

}  // namespace lark::desk
