// The settings file wrenpost.ini and the font descriptions it holds, on arbitrary files.
//  - The text of the file: what is written from what was read reads back as the same
//    keys and values (those a file can hold), and writing that again changes nothing.
//  - A window value is taken only within the desktop; otherwise the default stays.
//  - Settings written over the file and read again come back the same.
//  - A font description applies what it can; the description of the result, applied to
//    the same starting font, gives the same font and the same description again.
// The whole input is also tried as one font description.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include <QFont>
#include <QGuiApplication>
#include <QtGlobal>
#include <QString>

#include "base/ini_text.h"
#include "widgets/font_description.h"
#include "widgets/program_settings.h"
#include "fuzz/fuzz_support.h"

namespace lark::desk {
namespace {

const QSize kDesktop(1920, 1080);

DisplayFont StartingFont() {
  DisplayFont f;
  f.font = QFont("DejaVu Sans", 9);
  return f;
}

bool SameFont(const DisplayFont& a, const DisplayFont& b) {
  return a.font.family() == b.font.family() && a.font.pointSize() == b.font.pointSize() &&
         a.font.bold() == b.font.bold() && a.font.italic() == b.font.italic() &&
         a.font.underline() == b.font.underline() && a.font.strikeOut() == b.font.strikeOut() &&
         a.charset == b.charset && a.color == b.color;
}

void CheckFontDescription(const QString& description) {
  DisplayFont once = StartingFont();
  FontDescription::Parse(description).applyTo(once);
  LARK_FUZZ_CHECK(once.charset >= 0 && once.charset <= 255);
  LARK_FUZZ_CHECK(once.font.pointSize() > 0 && once.font.pointSize() <= 500);
  const QString written = FontDescription::Of(once).text();
  DisplayFont twice = StartingFont();
  FontDescription::Parse(written).applyTo(twice);
  LARK_FUZZ_CHECK(SameFont(once, twice));
  LARK_FUZZ_CHECK(FontDescription::Of(twice).text() == written);
}

void CheckIniText(std::string_view bytes) {
  const lark::IniValues read = lark::ParseIniText(bytes);
  const std::string written = lark::FormatIniText(read);
  const lark::IniValues back = lark::ParseIniText(written);
  LARK_FUZZ_CHECK(back.size() <= read.size());
  for (const auto& kept : back) {
    const auto it = std::find_if(read.begin(), read.end(),
                                 [&](const auto& r) { return r.first == kept.first; });
    LARK_FUZZ_CHECK(it != read.end() && it->second == kept.second);
  }
  LARK_FUZZ_CHECK(lark::FormatIniText(back) == written);
}

bool SameSettings(const ProgramSettings& a, const ProgramSettings& b) {
  return a.top == b.top && a.left == b.left && a.height == b.height && a.width == b.width &&
         a.initMax == b.initMax && a.back == b.back && a.fontForm == b.fontForm &&
         a.fontLists == b.fontLists && a.fontEntryText == b.fontEntryText &&
         a.entry.top == b.entry.top && a.entry.left == b.entry.left &&
         a.entry.height == b.entry.height && a.entry.width == b.entry.width &&
         a.entry.maximised == b.entry.maximised;
}

bool InWindowRange(int value, int fallback, int limit) {
  return value == fallback || (value >= 0 && value < limit);
}

// Qt keeps the files it has read and reads one again only when its size or time has
// changed; every input gets a time of its own so that none is taken for the one before.
void StampUniquely(const std::filesystem::path& file) {
  static long next = 1;
  const timespec times[2] = {{next, 0}, {next, 0}};
  ++next;
  if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) {
    std::perror(file.c_str());
    std::abort();
  }
}

}  // namespace
}  // namespace lark::desk

// The program reads its settings with its application object made, and a value of the
// form "@Variant(...)" may be of a type that needs one (a QPixmap). Qt's warnings about
// values it cannot load would bury libFuzzer's own lines; they tell nothing about this
// program.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication application(*argc, *argv);
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) {
      std::fprintf(stderr, "%s\n", qPrintable(text));
      std::abort();
    }
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lark::desk;
  const std::string_view bytes = lark::fuzz::AsText(data, size);
  const std::filesystem::path folder = lark::fuzz::ScratchFolder::path();

  CheckIniText(bytes);

  const std::filesystem::path input = folder / "input.ini";
  lark::fuzz::WriteScratchFile(input, bytes);
  StampUniquely(input);
  const ProgramSettings read = ReadProgramSettings(input, kDesktop);
  LARK_FUZZ_CHECK(InWindowRange(read.top, 20, kDesktop.height()));
  LARK_FUZZ_CHECK(InWindowRange(read.left, 20, kDesktop.width()));
  LARK_FUZZ_CHECK(InWindowRange(read.height, 440, kDesktop.height()));
  LARK_FUZZ_CHECK(InWindowRange(read.width, 600, kDesktop.width()));

  // Written over the file it came from, as at the program's close: while maximised the
  // place is not written, and the one in the file stays.
  const std::filesystem::path output = folder / "wrenpost.ini";
  lark::fuzz::WriteScratchFile(output, bytes);
  StampUniquely(output);
  WriteProgramSettings(output, read, read.initMax);
  StampUniquely(output);
  LARK_FUZZ_CHECK(SameSettings(ReadProgramSettings(output, kDesktop), read));

  for (const QString& description :
       {read.fontForm.text(), read.fontLists.text(), read.fontEntryText.text()})
    CheckFontDescription(description);
  CheckFontDescription(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return 0;
}
