// The settings file: defaults for a missing file, values out of range ignored key by
// key, and what a close writes.
#include <gtest/gtest.h>

#include <QSettings>

#include "base/errors.h"
#include "base/ini_text.h"
#include "widgets/program_settings.h"
#include "tests/support/temp_dir.h"

namespace lark::desk {
namespace {

const QSize kDesktop(1024, 768);

TEST(ProgramSettings, MissingFileGivesTheDefaults) {
  test::TempDir dir;
  ProgramSettings s = ReadProgramSettings(dir / "wrenpost.ini", kDesktop);
  EXPECT_EQ(s.top, 20);
  EXPECT_EQ(s.left, 20);
  EXPECT_EQ(s.height, 440);
  EXPECT_EQ(s.width, 600);
  EXPECT_FALSE(s.initMax);
  EXPECT_EQ(s.back, 0);
  EXPECT_EQ(s.fontForm.text(), ",,,,");
  EXPECT_EQ(s.fontLists.text(), ",,,,");
  EXPECT_EQ(s.fontEntryText.text(), ",,,,");
  EXPECT_EQ(s.entry.top, 20);
  EXPECT_EQ(s.entry.height, 20);
  EXPECT_EQ(s.entry.width, 20);
  EXPECT_FALSE(s.entry.maximised);
}

TEST(ProgramSettings, WindowValuesOutsideTheDesktopAreIgnoredKeyByKey) {
  struct Case {
    const char* key;
    const char* value;
    int ProgramSettings::*field;
    int expected;
  };
  const Case cases[] = {
      {"Form/Top", "768", &ProgramSettings::top, 20},   // equal to the desktop height
      {"Form/Top", "-1", &ProgramSettings::top, 20},
      {"Form/Top", "767", &ProgramSettings::top, 767},
      {"Form/Top", "0", &ProgramSettings::top, 0},
      {"Form/Left", "1024", &ProgramSettings::left, 20},
      {"Form/Left", "1023", &ProgramSettings::left, 1023},
      {"Form/Height", "800", &ProgramSettings::height, 440},
      {"Form/Height", "500", &ProgramSettings::height, 500},
      {"Form/Width", "2000", &ProgramSettings::width, 600},
      {"Form/Width", "abc", &ProgramSettings::width, 600},
      {"Form/Width", "700", &ProgramSettings::width, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    test::TempDir dir;
    test::WriteFileBytes(dir / "wrenpost.ini",
                         FormatIniText({{c.key, c.value},
                                        {"Form/Left", c.field == &ProgramSettings::left ? c.value : "30"}}));
    ProgramSettings s = ReadProgramSettings(dir / "wrenpost.ini", kDesktop);
    EXPECT_EQ(s.*c.field, c.expected);
    // The other keys still apply.
    const int expectedLeft = c.field == &ProgramSettings::left ? c.expected : 30;
    EXPECT_EQ(s.left, expectedLeft);
  }
}

TEST(ProgramSettings, HandWrittenFontDescriptionsAndUnlistedBackgroundsArriveAsWritten) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "wrenpost.ini",
                       "[Options]\nBack=7\noptionFontForm=Tahoma,0,-16777208,9,1\n"
                       "optionFontLists=,,,,\n[Entry]\nHeight=650\nInitMax=1\n");
  ProgramSettings s = ReadProgramSettings(dir / "wrenpost.ini", kDesktop);
  EXPECT_EQ(s.back, 7);
  EXPECT_EQ(s.fontForm.text(), "Tahoma,0,-16777208,9,1");
  EXPECT_EQ(s.fontLists.text(), ",,,,");
  EXPECT_EQ(s.entry.height, 650);
  EXPECT_TRUE(s.entry.maximised);
}

TEST(ProgramSettings, WritingWhileMaximisedKeepsThePlaceAlreadyInTheFile) {
  test::TempDir dir;
  const auto file = dir / "wrenpost.ini";
  ProgramSettings s;
  s.top = 33;
  s.left = 44;
  s.height = 555;
  s.width = 666;
  s.fontForm = FontDescription::Parse("Arial,,,12,");
  WriteProgramSettings(file, s, false);

  ProgramSettings later = s;
  later.top = 0;
  later.left = 0;
  later.height = 760;
  later.width = 1020;
  later.back = 2;
  WriteProgramSettings(file, later, true);

  ProgramSettings back = ReadProgramSettings(file, kDesktop);
  EXPECT_EQ(back.top, 33);
  EXPECT_EQ(back.left, 44);
  EXPECT_EQ(back.height, 555);
  EXPECT_EQ(back.width, 666);
  EXPECT_TRUE(back.initMax);
  EXPECT_EQ(back.back, 2);
  EXPECT_EQ(back.fontForm.text(), "Arial,,,12,");
}

// The blogs whose writer kept their own HTML survive a restart, newest first, each
// once; beyond the limit the oldest answers go.
TEST(ProgramSettings, KeptFormattingAnswersComeBackPerBlog) {
  test::TempDir dir;
  const auto file = dir / "wrenpost.ini";
  ProgramSettings s;
  EXPECT_TRUE(NoteFormattingKept(s, "/home/a/old.zdb"));
  EXPECT_TRUE(NoteFormattingKept(s, "/home/a/Blog=1; x.zdb"));
  EXPECT_FALSE(NoteFormattingKept(s, "/home/a/old.zdb"));
  WriteProgramSettings(file, s, false);
  ProgramSettings back = ReadProgramSettings(file, kDesktop);
  EXPECT_EQ(back.formattingKept, (std::vector<std::string>{"/home/a/Blog=1; x.zdb", "/home/a/old.zdb"}));
  EXPECT_TRUE(FormattingKept(back, "/home/a/old.zdb"));
  EXPECT_FALSE(FormattingKept(back, "/home/a/other.zdb"));

  for (std::size_t i = 0; i < kFormattingKeptBlogs; ++i) NoteFormattingKept(back, "/b/" + std::to_string(i) + ".zdb");
  WriteProgramSettings(file, back, false);
  back = ReadProgramSettings(file, kDesktop);
  ASSERT_EQ(back.formattingKept.size(), kFormattingKeptBlogs);
  EXPECT_EQ(back.formattingKept.front(), "/b/" + std::to_string(kFormattingKeptBlogs - 1) + ".zdb");
  EXPECT_FALSE(FormattingKept(back, "/home/a/old.zdb"));
}

TEST(ProgramSettings, FontTextsComeBackWithEveryCharacterTheyHeld) {
  // A byte order mark at the start of a value is a character of the value: the reader
  // must not take it for the start of a file and drop it, one more at every close.
  const QString texts[] = {QString::fromUtf8("\xEF\xBB\xBF" "Arial,,,12,"),
                           QString::fromUtf8("\xEF\xBB\xBF\xEF\xBB\xBF" "x,\t,1,2,3"),
                           QString::fromUtf8(" Tahoma ,0,255,9,1")};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    test::TempDir dir;
    const auto file = dir / "wrenpost.ini";
    ProgramSettings s;
    s.fontForm = FontDescription::Parse(text);
    WriteProgramSettings(file, s, false);
    const ProgramSettings once = ReadProgramSettings(file, kDesktop);
    EXPECT_EQ(once.fontForm.text(), text);
    WriteProgramSettings(file, once, false);
    EXPECT_EQ(ReadProgramSettings(file, kDesktop).fontForm.text(), text);
  }
}

TEST(ProgramSettings, AFileDamagedByHandIsWrittenAnewWithoutAnError) {
  // Lines that cannot be read are passed over; closing the program must not report the
  // settings as lost when they were saved. (Not read first in the test: Qt keeps a file
  // it has read and would not read it again for the write.)
  const char* damaged[] = {
      "Noto Serif,0,16711680,14,15\n",
      "[Form]\nTop=5\nthis line has no equals sign\n[Options]\nBack=3\n",
      "[Options\nBack=3\n",
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    test::TempDir dir;
    const auto file = dir / "wrenpost.ini";
    test::WriteFileBytes(file, text);

    ProgramSettings s;
    s.top = 33;
    s.back = 2;
    s.fontForm = FontDescription::Parse("Arial,,,12,");
    EXPECT_NO_THROW(WriteProgramSettings(file, s, false));
    ProgramSettings back = ReadProgramSettings(file, kDesktop);
    EXPECT_EQ(back.top, 33);
    EXPECT_EQ(back.back, 2);
    EXPECT_EQ(back.fontForm.text(), "Arial,,,12,");
  }
}

TEST(ProgramSettings, ValuesAreTextEvenWhenTheyLookLikeQtsBinaryForms) {
  // Qt's own INI reader decodes "@Variant(...)" as binary data of any type: the first
  // value would give the number 5, the second (found by the settings fuzz target) asks
  // for some 34 GB as the program starts.
  test::TempDir dir;
  const auto file = dir / "wrenpost.ini";
  test::WriteFileBytes(file,
                       "[Form]\nTop=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\nLeft=7\n"
                       "[Options]\nBack=@Variant(\\0\\0\\0\\t\xff\xff\xff\xff\xff\xff\xff\xff)\n"
                       "optionFontForm=@Size(1 2)\n");
  ProgramSettings s = ReadProgramSettings(file, kDesktop);
  EXPECT_EQ(s.top, 20);
  EXPECT_EQ(s.left, 7);
  EXPECT_EQ(s.back, 0);
  EXPECT_EQ(s.fontForm.text(), "@Size(1 2)");
  EXPECT_NO_THROW(WriteProgramSettings(file, s, false));
  EXPECT_EQ(ReadProgramSettings(file, kDesktop).fontForm.text(), "@Size(1 2)");
}

TEST(ProgramSettings, FilesWrittenByEarlierVersionsStillRead) {
  test::TempDir dir;
  const auto file = dir / "wrenpost.ini";
  test::WriteFileBytes(file,
                       "[Form]\nHeight=500\n\n[Options]\n"
                       "optionFontForm=\"DejaVu Sans,1,-16777208,9,0\"\n"
                       "optionFontLists=\"Noto Sans \xE6\x96\x87,0,255,11,2\"\n");
  ProgramSettings s = ReadProgramSettings(file, kDesktop);
  EXPECT_EQ(s.height, 500);
  EXPECT_EQ(s.fontForm.text(), "DejaVu Sans,1,-16777208,9,0");
  EXPECT_EQ(s.fontLists.text(), QString::fromUtf8("Noto Sans \xE6\x96\x87,0,255,11,2"));
}

TEST(ProgramSettings, ASettingsFileThatCannotBeWrittenIsReported) {
  test::TempDir dir;
  test::WriteFileBytes(dir / "not-a-folder", "x");
  EXPECT_THROW(WriteProgramSettings(dir / "not-a-folder" / "wrenpost.ini", ProgramSettings{}, false),
               LarkError);
}

}  // namespace
}  // namespace lark::desk
