// The settings file: defaults for a missing file, values out of range ignored key by
// key, and what a close writes.
#include <gtest/gtest.h>

#include <QSettings>

#include "widgets/program_settings.h"
#include "tests/support/temp_dir.h"

namespace lark::desk {
namespace {

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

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
    {
      QSettings ini(Q(dir / "wrenpost.ini"), QSettings::IniFormat);
      ini.setValue(c.key, c.value);
      ini.setValue("Form/Left", c.field == &ProgramSettings::left ? c.value : "30");
    }
    ProgramSettings s = ReadProgramSettings(dir / "wrenpost.ini", kDesktop);
    EXPECT_EQ(s.*c.field, c.expected);
    if (c.field != &ProgramSettings::left) EXPECT_EQ(s.left, 30);  // other keys still apply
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

}  // namespace
}  // namespace lark::desk
