// The one crossing between the core's text and Qt's. The core holds UTF-8 in
// std::string and file names as std::filesystem::path; Qt holds QString. Text always
// crosses as UTF-8; a file name crosses in the file system's own encoding, so that a
// name the core wrote can be found again by the window and the other way round.
#pragma once
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <filesystem>
#include <string>
#include <string_view>

namespace lark::desk {

// QString::fromUtf8 drops a byte order mark at the start of the text; a stored value is
// given back with every character it holds, that one included.
inline QString ToQ(std::string_view text) {
  QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  return decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

inline std::string FromQ(const QString& text) { return text.toStdString(); }

inline QString PathToQ(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

inline std::filesystem::path QToPath(const QString& text) {
  return std::filesystem::path(QFile::encodeName(text).toStdString());
}

}  // namespace lark::desk
