// Hands a file or web address to the desktop's opener (xdg-open), which starts the
// browser or viewer. The opener returns at once and finds out only afterwards that no
// program can show the file, so that failure is reported when it ends.
#pragma once
#include <QString>
#include <QUrl>
#include <functional>

namespace lark::desk {

// False when the opener itself cannot be started. Otherwise true, and `failed` is
// called later, on the window thread, with the opener's reason when it ends with an
// error. `opener` is the program to run (tests name their own).
bool OpenWithDesktop(const QUrl& url, std::function<void(const QString& reason)> failed,
                     const QString& opener = QStringLiteral("xdg-open"));

}  // namespace lark::desk
