/*
 * Both overrides look for local files first, and only while filesDropped is set; files then go to
 * that callback, and everything else takes the usual QPlainTextEdit path.
 */
#include "editors/ui/entry_text_edit.h"

#include <QMimeData>
#include <QUrl>

#include "widgets/file_drop.h"

namespace lark::desk {

bool EntryTextEdit::canInsertFromMimeData(const QMimeData* source) const {
  return (filesDropped && !LocalFilesOf(source).isEmpty()) || QPlainTextEdit::canInsertFromMimeData(source);
}

void EntryTextEdit::insertFromMimeData(const QMimeData* source) {
  const QStringList files = LocalFilesOf(source);
  if (filesDropped && !files.isEmpty()) {
    filesDropped(files);
    return;
  }
  QPlainTextEdit::insertFromMimeData(source);
}

}  // namespace lark::desk
