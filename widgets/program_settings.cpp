/*
 * Loads the program's settings into a ProgramSettings and stores them again, through a QSettings
 * format whose values are all plain text. Reading starts from the struct's defaults and replaces
 * what the file gives in usable form; writing merges into the existing file, so a key that is not
 * set keeps its old value there. The two blog lists are numbered keys from 1 on, and the helpers
 * for formattingKept change just the struct: their result reaches the file with the next write.
 */
#include "widgets/program_settings.h"

#include <QIODevice>
#include <algorithm>
#include <QSettings>

#include "base/errors.h"
#include "base/ini_text.h"
#include "base/recent_blogs.h"
#include "widgets/qt_text.h"

namespace lark::desk {

namespace {

// The settings file as plain text values (app/core/ini_text.h says why not Qt's own
// INI format). QSettings still does the rest: groups, locking and writing whole.
bool ReadPlainIni(QIODevice& device, QSettings::SettingsMap& map) {
  const QByteArray bytes = device.readAll();
  for (const auto& [key, value] : ParseIniText(std::string_view(bytes.constData(), bytes.size())))
    map.insert(ToQ(key), ToQ(value));
  // Text without a usable value still counts as read, so that missing keys lead to defaults and
  // not to a format error.
  return true;
}

bool WritePlainIni(QIODevice& device, const QSettings::SettingsMap& map) {
  IniValues values;
  for (auto it = map.cbegin(); it != map.cend(); ++it)
    values.emplace_back(it.key().toStdString(), it.value().toString().toStdString());
  const std::string text = FormatIniText(values);
  // A short write counts as failure; QSettings turns it into an error status, on which
  // WriteProgramSettings throws.
  return device.write(text.data(), static_cast<qint64>(text.size())) ==
         static_cast<qint64>(text.size());
}

QSettings::Format PlainIniFormat() {
  // Registered once per run: Qt has a limited number of custom formats, and each registration
  // takes one.
  static const QSettings::Format format =
      QSettings::registerFormat("ini", ReadPlainIni, WritePlainIni, Qt::CaseSensitive);
  return format;
}

// An integer key; the default stays when the key is missing or not a number.
int ReadInt(const QSettings& s, const QString& key, int fallback) {
  bool ok = false;
  // A missing key reads as empty text, which fails like "12px" does; " 12 " is accepted.
  const int v = s.value(key).toString().trimmed().toInt(&ok);
  return ok ? v : fallback;
}

// Any number but 0 is true; a word such as "true" is no number and gives the fallback.
bool ReadBool(const QSettings& s, const QString& key, bool fallback) {
  return ReadInt(s, key, fallback ? 1 : 0) != 0;
}

// A font description holds commas, which the INI reader splits into a list when the
// value is not quoted (a hand-written file); the parts are joined back.
FontDescription ReadFont(const QSettings& s, const QString& key) {
  const QVariant v = s.value(key);
  if (!v.isValid()) return {};
  if (v.typeId() == QMetaType::QStringList) return FontDescription::Parse(v.toStringList().join(','));
  return FontDescription::Parse(v.toString());
}

// `limit` itself is out of range: with a desktop 1080 high, 1079 is taken, while 1080 and -1 leave
// the target alone.
void ApplyInRange(int& target, int value, int limit, bool present) {
  if (present && value >= 0 && value < limit) target = value;
}

}  // namespace

std::filesystem::path SettingsFilePath(const std::filesystem::path& programFolder) {
  return programFolder / "wrenpost.ini";
}

ProgramSettings ReadProgramSettings(const std::filesystem::path& file, QSize desktop) {
  ProgramSettings out;
  QSettings s(PathToQ(file), PlainIniFormat());
  auto present = [&s](const QString& key, int& value) {
    bool ok = false;
    // A failed conversion sets `value` to 0, so the returned flag is what tells it from a stored
    // 0.
    value = s.value(key).toString().trimmed().toInt(&ok);
    return ok;
  };
  int v = 0;
  bool has = present("Form/Top", v);
  ApplyInRange(out.top, v, desktop.height(), has);
  has = present("Form/Left", v);
  ApplyInRange(out.left, v, desktop.width(), has);
  has = present("Form/Height", v);
  ApplyInRange(out.height, v, desktop.height(), has);
  // Judged now, because the next call overwrites `v` and `has` with the width. On a 1920 x 1080
  // desktop, height 700 with width 2500 applies the height, keeps 600 as the width and leaves
  // placeStored false.
  bool sized = has && v >= 0 && v < desktop.height();
  has = present("Form/Width", v);
  ApplyInRange(out.width, v, desktop.width(), has);
  out.placeStored = sized && has && v >= 0 && v < desktop.width();
  out.reopenLastBlog = ReadBool(s, "Options/ReopenLastBlog", false);
  out.initMax = ReadBool(s, "Form/InitMax", false);

  out.back = ReadInt(s, "Options/Back", 0);
  out.fontForm = ReadFont(s, "Options/optionFontForm");
  out.fontLists = ReadFont(s, "Options/optionFontLists");
  out.fontEntryText = ReadFont(s, "Options/optionFontEntryText");

  out.entry.top = ReadInt(s, "Entry/Top", 20);
  out.entry.left = ReadInt(s, "Entry/Left", 20);
  out.entry.height = ReadInt(s, "Entry/Height", 20);
  out.entry.width = ReadInt(s, "Entry/Width", 20);
  out.entry.maximised = ReadBool(s, "Entry/InitMax", false);
  // Gaps close up: Blog1 = a, Blog3 = b, Blog4 = a gives the list a, b.
  for (std::size_t i = 1; i <= kRecentBlogsKept; ++i) {
    const std::string path = FromQ(s.value(QString("Recent/Blog%1").arg(i)).toString());
    // A hand-edited file may skip numbers or name a blog twice; the first place counts.
    if (path.empty() || std::find(out.recentBlogs.begin(), out.recentBlogs.end(), path) != out.recentBlogs.end())
      continue;
    out.recentBlogs.push_back(path);
  }
  for (std::size_t i = 1; i <= kFormattingKeptBlogs; ++i) {
    const std::string path = FromQ(s.value(QString("FormattingKept/Blog%1").arg(i)).toString());
    if (!path.empty() && !FormattingKept(out, path)) out.formattingKept.push_back(path);
  }
  return out;
}

bool FormattingKept(const ProgramSettings& settings, const std::string& blogFile) {
  // Paths are compared as exact text, so another spelling of the same file does not match.
  return std::find(settings.formattingKept.begin(), settings.formattingKept.end(), blogFile) !=
         settings.formattingKept.end();
}

bool NoteFormattingKept(ProgramSettings& settings, const std::string& blogFile) {
  // A blog noted before keeps its place in the list; it does not move to the front.
  if (FormattingKept(settings, blogFile)) return false;
  settings.formattingKept.insert(settings.formattingKept.begin(), blogFile);
  if (settings.formattingKept.size() > kFormattingKeptBlogs) settings.formattingKept.resize(kFormattingKeptBlogs);
  return true;
}

void WriteProgramSettings(const std::filesystem::path& file, const ProgramSettings& st,
                          bool maximised) {
  QSettings s(PathToQ(file), PlainIniFormat());
  if (!maximised) {
    s.setValue("Form/Top", st.top);
    s.setValue("Form/Left", st.left);
    s.setValue("Form/Height", st.height);
    s.setValue("Form/Width", st.width);
  }
  // Flags are stored as 1 or 0 because a bool would be written as "true" or "false", which ReadInt
  // cannot parse.
  s.setValue("Form/InitMax", maximised ? 1 : 0);
  s.setValue("Options/Back", st.back);
  s.setValue("Options/ReopenLastBlog", st.reopenLastBlog ? 1 : 0);
  s.setValue("Options/optionFontForm", st.fontForm.text());
  s.setValue("Options/optionFontLists", st.fontLists.text());
  s.setValue("Options/optionFontEntryText", st.fontEntryText.text());
  s.setValue("Entry/Top", st.entry.top);
  s.setValue("Entry/Left", st.entry.left);
  s.setValue("Entry/Height", st.entry.height);
  s.setValue("Entry/Width", st.entry.width);
  s.setValue("Entry/InitMax", st.entry.maximised ? 1 : 0);
  // The group is emptied first; otherwise a list shortened from five blogs to three would get the
  // old Blog4 and Blog5 back at the next start.
  s.remove("Recent");
  for (std::size_t i = 0; i < st.recentBlogs.size() && i < kRecentBlogsKept; ++i)
    s.setValue(QString("Recent/Blog%1").arg(i + 1), ToQ(st.recentBlogs[i]));
  s.remove("FormattingKept");
  for (std::size_t i = 0; i < st.formattingKept.size() && i < kFormattingKeptBlogs; ++i)
    s.setValue(QString("FormattingKept/Blog%1").arg(i + 1), ToQ(st.formattingKept[i]));
  // Written here and not left to the destructor, so that a failure can still be thrown to the
  // caller.
  s.sync();
  if (s.status() != QSettings::NoError)
    throw LarkError("Cannot write the settings file " + file.string());
}

}  // namespace lark::desk
