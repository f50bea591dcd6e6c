// The template packages the template dialog lists, and "Add New Templates".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/safe_name.h"
#include "options/template_catalog.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;

// A package of ten records whose description has a CR LF line break inside; `bad`
// replaces record `badLine` to damage it.
std::string Package(const std::string& description, int badLine = -1,
                    const std::string& bad = "") {
  std::string bytes = std::string("0\x01") + description + "\r\n";
  // badLine counts from 0 while the error messages count from 1, so badLine 8 damages record 9.
  // The default -1 matches no n. Record 0 is written above the loop, so badLine cannot damage it.
  for (int n = 1; n <= 9; ++n)
    bytes += (n == badLine ? bad : std::to_string(n) + "\x01") + "\r\n";
  return bytes;
}

// Each test gets a fresh temporary folder with a program folder and a second folder outside it,
// from which packages are added. The status and prompt fakes record what the code under test
// shows, so the tests can check messages without windows.
class TemplateCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(program);
    fs::create_directories(elsewhere);
  }
  std::vector<std::string> names(const TemplateCatalog& c) {
    std::vector<std::string> out;
    for (const auto& item : c.items()) out.push_back(item.name);
    return out;
  }

  // Declared before the two paths, since members are initialised in order and both paths are built
  // from it.
  test::TempDir dir;
  fs::path program = dir / "Larkpage";
  fs::path elsewhere = dir / "downloads";
  test::RecordingStatus status;
  test::ScriptedPrompt prompt;
};

TEST_F(TemplateCatalogTest, ListsPackagesAlphabeticallyWithDecodedDescriptions) {
  test::WriteFileBytes(program / "b.tem", Package("Bee\x03\x02second line"));
  test::WriteFileBytes(program / "A.tem", Package("Ay"));
  // The upper-case extension must be accepted and the name kept as it is spelled on disk.
  test::WriteFileBytes(program / "c.TEM", Package("Sea"));
  test::WriteFileBytes(program / "notes.txt", "not a package");
  // A folder whose name ends in .tem must be passed over; the expected messages show no "Found"
  // line for it.
  fs::create_directories(program / "folder.tem");

  TemplateCatalog c = FindTemplatePackages(program, status, prompt);

  EXPECT_EQ(names(c), (std::vector<std::string>{"A.tem", "b.tem", "c.TEM"}));
  // items() is indexed from 0, but number and the argument of description() count from 1, so index
  // 1 is package 2.
  EXPECT_EQ(c.items()[1].number, 2);
  EXPECT_EQ(c.description(1), "Ay");
  // The bytes 03 02 inside a stored description stand for CR LF, because a real line break would
  // end the record.
  EXPECT_EQ(c.description(2), "Bee\r\nsecond line");
  EXPECT_EQ(c.description(3), "Sea");
  EXPECT_EQ(status.messages,
            (std::vector<std::string>{"Looking for Templates...", "Found A.tem", "Found b.tem",
                                      "Found c.TEM", "Complete..."}));
  EXPECT_FALSE(status.visible);
  EXPECT_TRUE(prompt.errors.empty());
}

TEST_F(TemplateCatalogTest, EmptyOrMissingFolderListsNothing) {
  EXPECT_TRUE(FindTemplatePackages(program, status, prompt).items().empty());
  // A folder that does not exist gives an empty catalog, just as an empty one does, and no
  // exception leaves the call.
  EXPECT_TRUE(FindTemplatePackages(dir / "no such folder", status, prompt).items().empty());
  EXPECT_FALSE(status.visible);
}

TEST_F(TemplateCatalogTest, UnreadablePackageEndsTheSearchKeepingWhatWasListed) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from reading";
  test::WriteFileBytes(program / "a.tem", Package("first"));
  test::WriteFileBytes(program / "b.tem", Package("locked"));
  test::WriteFileBytes(program / "c.tem", Package("never reached"));
  chmod((program / "b.tem").c_str(), 0);

  TemplateCatalog c = FindTemplatePackages(program, status, prompt);

  // b.tem stays listed although its description could not be read, and c.tem is absent because the
  // search stops at the failure instead of skipping the file.
  EXPECT_EQ(names(c), (std::vector<std::string>{"a.tem", "b.tem"}));
  EXPECT_EQ(prompt.errors.size(), 1u);
  // The status must be hidden on the failure path too, not just after "Complete...".
  EXPECT_FALSE(status.visible);
}

TEST_F(TemplateCatalogTest, DescriptionsStopAtTheTableRoom) {
  TemplateCatalog c;
  // One package more than the room for descriptions. The room is 499, so package 500 still gets
  // its name and number but its description reads as empty.
  for (int i = 1; i <= TemplateCatalog::kDescriptionRoom + 1; ++i)
    c.add("p" + std::to_string(i) + ".tem", "text " + std::to_string(i));
  EXPECT_EQ(c.description(TemplateCatalog::kDescriptionRoom), "text 499");
  EXPECT_EQ(c.description(TemplateCatalog::kDescriptionRoom + 1), "");
  EXPECT_EQ(c.items().back().number, 500);
  // Numbers start at 1, so 0 belongs to no package and gives an empty text.
  EXPECT_EQ(c.description(0), "");
}

TEST_F(TemplateCatalogTest, FindsNamesWithoutRegardToCase) {
  TemplateCatalog c;
  c.add("@default.tem");
  c.add("Blue.tem");
  // positionOf() answers with an index from 0, or -1 for no match, unlike the numbers
  // description() takes.
  EXPECT_EQ(c.positionOf("blue.TEM"), 1);
  EXPECT_EQ(c.positionOf("@DEFAULT.tem"), 0);
  EXPECT_EQ(c.positionOf("missing.tem"), -1);
}

TEST_F(TemplateCatalogTest, AddCopiesAGoodPackageUnderTheTemExtension) {
  // The chosen file ends in .txt to show that the extension is replaced for the copy and is no
  // ground for refusal.
  fs::path chosen = elsewhere / "fresh.txt";
  test::WriteFileBytes(chosen, Package("Fresh\x03\x02look"));
  TemplateCatalog c;
  c.add("@default.tem", "default");

  ASSERT_TRUE(AddNewTemplate(chosen, program, c, prompt));

  // The copy keeps the bytes 03 02 as they are; they become CR LF only in the catalog's
  // description.
  EXPECT_EQ(test::ReadFileBytes(program / "fresh.tem"), Package("Fresh\x03\x02look"));
  EXPECT_EQ(names(c), (std::vector<std::string>{"@default.tem", "fresh.tem"}));
  EXPECT_EQ(c.description(2), "Fresh\r\nlook");
  EXPECT_TRUE(prompt.errors.empty());
  EXPECT_TRUE(prompt.informations.empty());
}

TEST_F(TemplateCatalogTest, AddWritesEveryLineWithCrLf) {
  fs::path chosen = elsewhere / "unix.tem";
  std::string lf = Package("Plain");
  // Removes the CR of each CR LF pair and leaves the LF. Every pass destroys the pair it found, so
  // the loop ends.
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  // An eleventh record, beyond the ten that Package writes, must be carried over as well. The
  // literal is split after \x01 because a hex escape would otherwise swallow the digits 414243.
  lf += "A\x01style.css\x01" "414243\x01\n";
  test::WriteFileBytes(chosen, lf);
  TemplateCatalog c;
  ASSERT_TRUE(AddNewTemplate(chosen, program, c, prompt));
  EXPECT_EQ(test::ReadFileBytes(program / "unix.tem"),
            Package("Plain") + "A\x01style.css\x01" "414243\x01\r\n");
}

TEST_F(TemplateCatalogTest, AddReplacesAFileOfTheSameNameAndListsItTwice) {
  test::WriteFileBytes(program / "blue.tem", Package("old blue"));
  TemplateCatalog c = FindTemplatePackages(program, status, prompt);
  fs::path chosen = elsewhere / "blue.tem";
  test::WriteFileBytes(chosen, Package("new blue"));

  ASSERT_TRUE(AddNewTemplate(chosen, program, c, prompt));

  EXPECT_EQ(test::ReadFileBytes(program / "blue.tem"), Package("new blue"));
  // Adding appends without looking for the name, so two entries now stand for the one file on
  // disk. The new description belongs to the second.
  EXPECT_EQ(names(c), (std::vector<std::string>{"blue.tem", "blue.tem"}));
  EXPECT_EQ(c.description(2), "new blue");
}

TEST_F(TemplateCatalogTest, AddRefusesDamagedPackagesAndCopiesNothing) {
  // A package that ends too early is reported without a record number, a wrong record with its
  // number counted from 1. "short.tem" is cut just before its tenth record. "eight.tem" has 7
  // where 8 belongs, which shows that each record's number must match its place.
  struct Case {
    std::string file, bytes, message;
  } cases[] = {
      {"short.tem", Package("x").substr(0, Package("x").rfind("9\x01")),
       " is damaged and can not be used. Sorry"},
      {"eight.tem", Package("x", 8, "7\x01"), " is damaged at record 9 and can not be used. Sorry"},
      {"blank.tem", Package("x", 3, ""), " is damaged at record 4 and can not be used. Sorry"},
      {"nodesc.tem", "X" + Package("x").substr(1), " is damaged at record 1 and can not be used. Sorry"},
      {"empty.tem", "", " is damaged and can not be used. Sorry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::path chosen = elsewhere / c.file;
    test::WriteFileBytes(chosen, c.bytes);
    // A new prompt and catalog for each row, so that the single error and the empty list belong to
    // this file alone.
    test::ScriptedPrompt p;
    TemplateCatalog catalog;
    EXPECT_FALSE(AddNewTemplate(chosen, program, catalog, p));
    ASSERT_EQ(p.errors.size(), 1u);
    EXPECT_EQ(p.errors[0], "Error. Template Package " + chosen.string() + c.message);
    EXPECT_FALSE(fs::exists(program / c.file));
    EXPECT_TRUE(catalog.items().empty());
  }
}

// The copy's name is what the blog's "Template File" option will hold, and generation
// loads only a plain file name.
TEST_F(TemplateCatalogTest, AddRefusesAPackageWhoseNameCouldNotBeLoadedAndCopiesNothing) {
  // On a POSIX system a backslash, a tab or a line break is an ordinary character in a file name,
  // so these files can really be created and chosen.
  for (const std::string& file : std::vector<std::string>{"...tem", "line\nbreak.tem", "back\\..\\slash.tem", "tab\there.tem"}) {
    SCOPED_TRACE(PrintableName(file));
    fs::path chosen = elsewhere / file;
    test::WriteFileBytes(chosen, Package("hostile"));
    // Listing the whole folder before and after catches a copy made under any name, not just the
    // one expected.
    const std::vector<fs::path> before = {fs::directory_iterator(program), fs::directory_iterator()};
    test::ScriptedPrompt p;
    TemplateCatalog catalog;
    EXPECT_FALSE(AddNewTemplate(chosen, program, catalog, p));
    ASSERT_EQ(p.errors.size(), 1u);
    EXPECT_NE(p.errors[0].find("\"" + PrintableName(file) + "\" is not a plain file name"),
              std::string::npos)
        << p.errors[0];
    const std::vector<fs::path> after = {fs::directory_iterator(program), fs::directory_iterator()};
    EXPECT_EQ(after, before);
    EXPECT_TRUE(catalog.items().empty());
  }
}

TEST_F(TemplateCatalogTest, AddRefusesAPackageFromTheProgramFolderItself) {
  const std::string message =
      "You have selected a template that is already in the Larkpage Directory. Please choose "
      "again.";
  test::WriteFileBytes(program / "mine.tem", Package("mine"));
  // All spellings lead to the same folder, so comparing the path texts would not be enough. Where
  // file names are case-sensitive, the LARKPAGE path does not exist, so the folder check has to
  // come before the file is opened.
  std::vector<fs::path> spellings = {
      program / "mine.tem",
      elsewhere / ".." / "Larkpage" / "mine.tem",
      dir / "LARKPAGE" / "mine.tem",  // folders compare without regard to case
  };
  fs::create_directory_symlink(program, dir / "link");
  spellings.push_back(dir / "link" / "mine.tem");
  for (const fs::path& chosen : spellings) {
    SCOPED_TRACE(chosen.string());
    test::ScriptedPrompt p;
    TemplateCatalog c;
    EXPECT_FALSE(AddNewTemplate(chosen, program, c, p));
    // This refusal is shown as an information, not as an error like a damaged package.
    EXPECT_EQ(p.informations, std::vector<std::string>{message});
    EXPECT_TRUE(c.items().empty());
  }
  // The source and the target would be the same file here, so the package must still be whole
  // after all the attempts.
  EXPECT_EQ(test::ReadFileBytes(program / "mine.tem"), Package("mine"));
}

TEST_F(TemplateCatalogTest, AddOfAFileThatCannotBeReadReportsIt) {
  TemplateCatalog c;
  EXPECT_FALSE(AddNewTemplate(elsewhere / "gone.tem", program, c, prompt));
  // A failed read gives one error and leaves no empty or partial copy in the program folder.
  EXPECT_EQ(prompt.errors.size(), 1u);
  EXPECT_FALSE(fs::exists(program / "gone.tem"));
}

}  // namespace
}  // namespace lark
