// The template packager's editing model: records shown and stored, the snapshot that
// ignores letter case, new/open/save, reset and clear, inserting items, attached files.
#include <gtest/gtest.h>

#include "templates/expand.h"
#include "templates/hex.h"
#include "templates/insert_items.h"
#include "templates/package_editor.h"
#include "templates/package_format.h"
#include "tests/support/fakes.h"
#include "tests/support/scripted_packager_questions.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::ScriptedPackagerQuestions;
using test::ScriptedPrompt;
using test::TempDir;
using test::WriteFileBytes;

// Byte 1 ends each field of a record line, the last field included, so a record of ten fields
// holds ten separators and not nine.
const std::string kSep(1, '\x01');

// A run of n separators right after a digit stands for a digit field and n - 1 empty fields: "1" +
// Seps(10) is record 1 with six empty slices and three empty reserved fields.
std::string Seps(int n) { return std::string(static_cast<std::size_t>(n), '\x01'); }

// Members are built in the order they are declared, so the folder, prompt and questions must stay
// above the editor that is constructed from them. The constructor also runs start(), which leaves
// a new, unchanged package with record 1 shown. The scripted answers have to be queued before the
// editor call that asks for them.
struct Packager {
  TempDir dir;
  ScriptedPrompt prompt;
  ScriptedPackagerQuestions questions;
  PackageEditor editor{dir.path(), prompt, questions};
  Packager() { editor.start(); }

  // Types the six slices of the record shown.
  void type(const std::vector<std::string>& slices) {
    // Slices are numbered from 1 and the vector from 0. A list shorter than six leaves the later
    // slices as they were, so type({"mine"}) changes slice 1 and nothing else. The text sits in
    // the slice editors until the record is stored, for example by showing another record.
    for (std::size_t s = 0; s < slices.size(); ++s)
      editor.setSliceText(static_cast<int>(s + 1), slices[s]);
  }
  // The path is returned even when the save fails: EXPECT_TRUE marks the test as failed but lets
  // it run on.
  fs::path saveAs(const std::string& name) {
    questions.saveAnswers.push_back(dir / name);
    EXPECT_TRUE(editor.saveAs());
    return dir / name;
  }
};

// Compares the whole file byte by byte, CR LF line ends included. Record 1, the one shown, is
// written with its ten separators, while the records not yet shown keep the short form of a digit
// and one separator.
TEST(PackageEditor, ANewPackageSavedAtOnceHoldsExactlyItsTenRecords) {
  Packager p;
  EXPECT_EQ(p.editor.statusLine(), "New Template Package");
  EXPECT_EQ(p.editor.shownRecord(), 1);
  EXPECT_EQ(p.editor.recordLabel(), "Default Template");
  EXPECT_FALSE(p.editor.changed());

  // "Save" on a package without a name asks for one, as "Save As..." does.
  p.questions.saveAnswers.push_back(p.dir / "fresh.tem");
  ASSERT_TRUE(p.editor.save());
  std::string expected = "0" + kSep + "\r\n1" + Seps(10) + "\r\n";
  for (char d = '2'; d <= '9'; ++d) expected += std::string(1, d) + kSep + "\r\n";
  EXPECT_EQ(ReadFileBytes(p.dir / "fresh.tem"), expected);
  EXPECT_EQ(p.editor.statusLine(), (p.dir / "fresh.tem").string());
  EXPECT_TRUE(p.prompt.questions.empty());
}

// Line breaks inside a field are encoded, because a record has to stay on one line: CR becomes
// byte 3 and LF byte 2, so "Two\r\nlines" is held as "Two\x03\x02lines". Going back to record 1
// checks that decoding restores the CR LF.
TEST(PackageEditor, ShowingAnotherRecordStoresTheSlicesAndDescriptionAsEncodedLines) {
  Packager p;
  p.type({"<html>\r\n<body>", "A", "", "", "", "</html>"});
  p.editor.descriptionButton();
  p.editor.setDescription("Two\r\nlines");
  p.editor.recordButton(3);
  EXPECT_EQ(p.editor.recordLabel(), "Section Index Template");
  EXPECT_EQ(p.editor.lines()[0], "0" + kSep + "Two\x03\x02lines");
  // A hex escape in a literal takes in as many hex digits as follow it. These work because '<' and
  // 'l' are not hex digits; text beginning with a digit or a letter from a to f would have to go
  // in a separate literal.
  EXPECT_EQ(p.editor.lines()[1],
            "1" + kSep + "<html>\x03\x02<body>" + kSep + "A" + kSep + kSep + kSep + kSep +
                "</html>" + kSep + kSep + kSep + kSep);
  EXPECT_EQ(p.editor.sliceText(1), "");
  p.editor.recordButton(1);
  EXPECT_EQ(p.editor.sliceText(1), "<html>\r\n<body>");
  EXPECT_EQ(p.editor.sliceText(6), "</html>");
  EXPECT_TRUE(p.editor.changed());
}

TEST(PackageEditor, ResetGivesTheRecordTheDefaultLayoutEvenWhileItIsShown) {
  Packager p;
  p.type({"<head>start", "body", "", "each", "", "end</html>"});
  // The Home Page is shown and typed into; its reset must not be undone by storing
  // what its editors held before.
  p.editor.recordButton(2);
  // Typed but not yet stored when reset(2) runs, which is the case under test: "mine" must be gone
  // both from the editors and from the saved file.
  p.type({"mine"});
  p.prompt.yes();
  p.editor.reset(2);
  EXPECT_EQ(p.prompt.questions.back(), "Reset Home Page template to Default template?");
  EXPECT_EQ(p.editor.shownRecord(), 2);
  EXPECT_EQ(p.editor.sliceText(1), "<head>start");
  EXPECT_EQ(p.editor.sliceText(4), "each");

  const fs::path file = p.saveAs("reset.tem");
  std::vector<std::string> read;
  ASSERT_TRUE(CheckPackageFile(file, &read).good());
  // The slices come from record 1 but the line keeps its own leading digit 2. Copying the line of
  // record 1 whole would put the wrong record number in the file.
  EXPECT_EQ(read[2], "2" + kSep + "<head>start" + kSep + "body" + kSep + kSep + "each" + kSep +
                         kSep + "end</html>" + kSep + kSep + kSep + kSep);
}

// The question texts are spelled out because reset and clear name the same record differently:
// record 4 is "Archive Entry" in one and "Archive Entries" in the other. Cancel counts as a
// refusal, just like No.
TEST(PackageEditor, ResetAndClearAskFirstAndOnlyYesActs) {
  struct Case {
    int record;
    Answer answer;
    bool reset;  // else clear
    std::string question;
    bool acts;
  };
  const Case cases[] = {
      {3, Answer::Yes, true, "Reset Archive Index template to Default template?", true},
      {4, Answer::No, true, "Reset Archive Entry template to Default template?", false},
      {5, Answer::Cancel, true, "Reset Article template to Default template?", false},
      {6, Answer::Yes, true, "Reset Static template to Default template?", true},
      {2, Answer::Yes, false, "Clear Home Page template?", true},
      {3, Answer::Yes, false, "Clear Archive Index template?", true},
      {4, Answer::No, false, "Clear Archive Entries template?", false},
      {5, Answer::Yes, false, "Clear Article template?", true},
      {6, Answer::Yes, false, "Clear Static template?", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    Packager p;
    p.type({"default-start"});
    p.editor.recordButton(c.record);
    p.type({"own-start"});
    // Stores "own-start" and moves away, so that reset and clear are tested here on a record that
    // is not shown. The test above covers a record that is.
    p.editor.recordButton(1);
    p.prompt.answer(c.answer);
    if (c.reset) p.editor.reset(c.record);
    else p.editor.clear(c.record);
    ASSERT_EQ(p.prompt.questions.size(), 1u);
    EXPECT_EQ(p.prompt.questions[0], c.question);
    p.editor.recordButton(c.record);
    // A refused question leaves the record's own text. An accepted reset gives it the text of
    // record 1, and an accepted clear leaves it empty.
    const std::string expected = !c.acts ? "own-start" : c.reset ? "default-start" : "";
    EXPECT_EQ(p.editor.sliceText(1), expected);
  }
}

// A cleared record is saved in the full form, unlike the digit and one separator of a record that
// was not touched. The clear also brings record 5 into view although record 1 was shown when it
// was called.
TEST(PackageEditor, ClearedRecordIsSavedAsTheDigitAndTenSeparators) {
  Packager p;
  p.editor.recordButton(5);
  p.type({"article start", "article body"});
  p.editor.recordButton(1);
  p.prompt.yes();
  p.editor.clear(5);
  EXPECT_EQ(p.editor.shownRecord(), 5);
  const fs::path file = p.saveAs("cleared.tem");
  EXPECT_EQ(ReadPackageFile(file)[5], "5" + Seps(10));
}

TEST(PackageEditor, ALetterCaseChangeIsNoChange) {
  Packager p;
  p.type({"<HTML>Title</HTML>"});
  const fs::path file = p.saveAs("case.tem");
  p.editor.setSliceText(1, "<html>tITLE</html>");
  p.editor.store();
  EXPECT_FALSE(p.editor.changed());
  // With the file gone, a write would show as a new file. save() still has to return true, since
  // having nothing to write counts as success.
  fs::remove(file);
  EXPECT_TRUE(p.editor.save());
  EXPECT_FALSE(fs::exists(file)) << "an unchanged package was written";
  EXPECT_TRUE(p.editor.closeQuery());
  EXPECT_TRUE(p.prompt.questions.empty());

  // There is no store() after this edit, so closeQuery() has to take in the text still in the
  // editors before it compares. The added "!" is a real change, where the earlier edit differed in
  // letter case alone.
  p.editor.setSliceText(1, "<html>tITLE!</html>");
  p.prompt.no();
  EXPECT_TRUE(p.editor.closeQuery());
  EXPECT_EQ(p.prompt.questions, std::vector<std::string>{"Save Changes before closing Template Package?"});
}

// Each answer is tried on both ways of leaving a package. Yes goes ahead only if the save
// succeeds: without a queued file name the save dialog counts as cancelled, and the new package or
// the close is called off.
TEST(PackageEditor, TheSaveQuestionOfNewAndClose) {
  struct Case {
    const char* what;
    Answer answer;
    bool giveName;       // a name for the save dialog the Yes answer opens
    bool expectNewOrClose;
    bool expectWritten;
  };
  const Case cases[] = {
      {"cancel keeps everything", Answer::Cancel, false, false, false},
      {"no drops the changes", Answer::No, false, true, false},
      {"yes saves first", Answer::Yes, true, true, true},
      {"yes but the name is not given", Answer::Yes, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool close : {false, true}) {
      Packager p;
      p.type({"typed"});
      if (c.giveName) p.questions.saveAnswers.push_back(p.dir / "asked.tem");
      p.prompt.answer(c.answer);
      bool closes = false;
      if (close) {
        closes = p.editor.closeQuery();
        EXPECT_EQ(p.prompt.questions.at(0), "Save Changes before closing Template Package?");
      } else {
        p.editor.newPackage();
        // newPackage() is judged by its effect: slice 1 held "typed", so an empty slice 1 means
        // that the new package has replaced the old one.
        closes = p.editor.sliceText(1).empty();
        EXPECT_EQ(p.prompt.questions.at(0),
                  "Save Changes before closing current Template Package?");
      }
      EXPECT_EQ(closes, c.expectNewOrClose);
      EXPECT_EQ(fs::exists(p.dir / "asked.tem"), c.expectWritten);
      if (!closes) {
        // What stays is still shown and stored: typing on is not lost.
        EXPECT_EQ(p.editor.shownRecord(), 1);
        p.editor.setSliceText(2, "more");
        p.editor.store();
        EXPECT_NE(p.editor.lines()[1].find("more"), std::string::npos);
      }
    }
  }
}

// good.tem has eleven lines, the ten records and one attached file. A damaged package is reported
// and replaced by a new, unnamed one, even though another package was open before.
TEST(PackageEditor, OpenChecksThePackageAndFallsBackToANewOne) {
  Packager p;
  std::vector<std::string> good = NewPackageLines();
  good[0] = DescriptionRecord("About\r\nit");
  good[1] = JoinTemplateRecord({"1", "start", "body", "", "", "", "end", "r7", "r8", "r9"});
  good.push_back(AttachedFileRecord("a.css", "41"));
  WritePackageFile(p.dir / "good.tem", good);
  // Nine lines, records 0 to 8, are one short of the ten a package needs.
  std::vector<std::string> shortOne(good.begin(), good.begin() + 9);
  WritePackageFile(p.dir / "short.tem", shortOne);
  std::vector<std::string> badSeventh = good;
  // The message counts lines from 1, so index 6 is reported as record 7.
  badSeventh[6] = "x";
  WritePackageFile(p.dir / "bad7.tem", badSeventh);

  p.questions.openAnswers.push_back(p.dir / "good.tem");
  p.editor.open();
  EXPECT_EQ(p.editor.statusLine(), (p.dir / "good.tem").string());
  EXPECT_EQ(p.editor.description(), "About\r\nit");
  EXPECT_EQ(p.editor.shownRecord(), 1);
  EXPECT_EQ(p.editor.sliceText(2), "body");
  ASSERT_EQ(p.editor.files().size(), 1u);
  EXPECT_EQ(p.editor.files()[0].name, "a.css");
  EXPECT_FALSE(p.editor.changed());
  // The reserved fields are written back as they were read.
  p.editor.setSliceText(2, "new body");
  p.editor.store();
  // Index 0 is the digit and 1 to 6 are the slices, so the reserved fields "r7", "r8" and "r9" sit
  // at 7, 8 and 9. Storing an edited slice must carry them over, although no slice editor shows
  // them.
  EXPECT_EQ(SplitTemplateRecord(p.editor.lines()[1])[8], "r8");

  struct Case {
    const char* file;
    std::string message;
  };
  const Case cases[] = {
      {"short.tem", "Error. Template Package " + (p.dir / "short.tem").string() +
                        " is damaged and can not be edited. Sorry"},
      {"bad7.tem", "Error. Template Package " + (p.dir / "bad7.tem").string() +
                       " is damaged at record 7 and can not be edited. Sorry"},
  };
  for (const Case& c : cases) {
    p.prompt.errors.clear();
    p.prompt.no();  // the changes typed above are dropped
    p.questions.openAnswers.push_back(p.dir / c.file);
    p.editor.open();
    EXPECT_EQ(p.prompt.errors, std::vector<std::string>{c.message});
    EXPECT_EQ(p.editor.statusLine(), "New Template Package");
    EXPECT_TRUE(p.editor.fileName().empty());
    EXPECT_EQ(p.editor.lines()[1], "1" + Seps(10));
    EXPECT_FALSE(p.editor.changed());
  }
}

TEST(PackageEditor, FilesThatCannotBeReadOrWrittenLeaveTheWindowAsItWas) {
  Packager p;
  p.type({"kept"});
  const fs::path saved = p.saveAs("kept.tem");
  p.editor.setSliceText(2, "unsaved");
  p.editor.store();
  // Taken after store(), so it includes the unsaved slice. Later comparisons with it show that a
  // failed or cancelled Open loses nothing, even after the save question was answered No.
  const std::vector<std::string> before = p.editor.lines();

  // Open of a folder: read error, nothing replaced.
  fs::create_directory(p.dir / "folder.tem");
  p.prompt.no();
  p.questions.openAnswers.push_back(p.dir / "folder.tem");
  p.editor.open();
  EXPECT_EQ(p.prompt.errors.size(), 1u);
  EXPECT_EQ(p.editor.lines(), before);
  EXPECT_EQ(p.editor.fileName(), saved);

  // Save As into a folder that does not exist: error, the old name stays, still changed.
  p.questions.saveAnswers.push_back(p.dir / "missing" / "x.tem");
  EXPECT_FALSE(p.editor.saveAs());
  // The errors add up over the test: one from the folder, one from this save.
  EXPECT_EQ(p.prompt.errors.size(), 2u);
  EXPECT_EQ(p.editor.fileName(), saved);
  EXPECT_EQ(p.editor.statusLine(), saved.string());
  EXPECT_TRUE(p.editor.changed());

  // A cancelled Open leaves the package and its changes as they were.
  p.prompt.no();
  p.editor.open();
  EXPECT_EQ(p.editor.lines(), before);
  EXPECT_TRUE(p.editor.changed());
}

// The 121 entries are 113 at indexes 0 to 112, the heading at 113, six head and feed variables at
// 114 to 119, and an empty entry at 120. The ten custom tags fill indexes 103 to 112.
TEST(InsertItems, TheListsOfTheSixTabs) {
  const std::vector<std::string> start = InsertItems(1), article = InsertItems(2);
  // The 114 items of the template language's own groups, then the search engine and
  // feed variables under a heading of their own.
  ASSERT_EQ(start.size(), 121u);
  ASSERT_EQ(article.size(), 121u);
  EXPECT_EQ(start.front(), "--- COMMANDS ---");
  EXPECT_EQ(start.back(), "");
  EXPECT_EQ(start[113 - 10], "custom.tag.1");
  EXPECT_EQ(start[112], "custom.tag.10");
  EXPECT_EQ(start[113], "--- SEARCH ENGINES AND FEEDS ---");
  EXPECT_EQ(std::vector<std::string>(start.begin() + 114, start.end() - 1), HeadAndFeedVariables());
  int differing = 0;
  // The two lists have the same length and order, so they can be compared index by index. Where
  // entry variables are not on offer, the name stays in its place behind "--- ", which turns it
  // into a heading that cannot be inserted. Slices 2 and 4 offer the 21 names as items, the other
  // four slices as headings.
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (start[i] == article[i]) continue;
    ++differing;
    EXPECT_EQ(start[i], "--- " + article[i]);
    EXPECT_TRUE(article[i].starts_with("entry."));
  }
  EXPECT_EQ(differing, 21);
  EXPECT_EQ(InsertItems(4), article);
  for (int s : {3, 5, 6}) EXPECT_EQ(InsertItems(s), start);
}

TEST(PackageEditor, InsertReplacesTheSelectionAndHeadingsInsertNothing) {
  struct Case {
    int slice;
    std::string item;
    std::size_t from, to;
    std::string expected;
    bool inserted;
    std::size_t caret;  // after the insertion; untouched (0) when nothing is inserted
  };
  // An item is wrapped in "[%" and "%]", which adds four characters: "mainpage.title" has 14, so
  // inserting it at 5 puts the caret at 5 + 14 + 4 = 23. Two leading dashes are enough to make a
  // heading, as "-- LISTS OF ITEMS ---" shows, and an empty item inserts nothing either.
  const Case cases[] = {
      {1, "IFNOTBLANK~~field1~~result1", 1, 4, "x[%IFNOTBLANK~~field1~~result1%]abcy", true, 35},
      {1, "mainpage.title", 5, 5, "xabcy[%mainpage.title%]", true, 23},
      {2, "entry.title", 0, 0, "[%entry.title%]xabcy", true, 15},
      {1, "--- entry.title", 1, 4, "xabcy", false, 0},
      {1, "--- COMMANDS ---", 0, 0, "xabcy", false, 0},
      {1, "-- LISTS OF ITEMS ---", 0, 0, "xabcy", false, 0},
      {1, "", 0, 5, "xabcy", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Packager p;
    p.editor.setSliceText(c.slice, "xabcy");
    std::size_t caret = 0;
    EXPECT_EQ(p.editor.insertItem(c.slice, c.item, c.from, c.to, &caret), c.inserted);
    EXPECT_EQ(p.editor.sliceText(c.slice), c.expected);
    EXPECT_EQ(caret, c.caret);
  }
}

// Adds attached files to the fixture. Each source file goes into a subfolder, so two files with
// the same name can be attached from different places.
struct WithFiles : Packager {
  fs::path attach(const std::string& folder, const std::string& name, const std::string& bytes) {
    fs::create_directories(dir / folder);
    WriteFileBytes(dir / folder / name, bytes);
    questions.attachAnswers.push_back(dir / folder / name);
    editor.addFile();
    return dir / folder / name;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& f : editor.files()) n.push_back(f.name);
    return n;
  }
};

TEST(PackageEditor, AttachedFilesAreAddedAsHexRecordsDuplicatesIncluded) {
  WithFiles p;
  p.attach("one", "style.css", "body{}");
  p.attach("two", "style.css", "p{}");
  p.questions.attachAnswers.clear();
  p.editor.addFile();  // cancelled: nothing added
  EXPECT_EQ(p.names(), (std::vector<std::string>{"style.css", "style.css"}));
  ASSERT_EQ(p.editor.lines().size(), 12u);
  EXPECT_EQ(p.editor.lines()[10], "A" + kSep + "style.css" + kSep + "626F64797B7D" + kSep);
  EXPECT_EQ(p.editor.lines()[11], "A" + kSep + "style.css" + kSep + "707B7D" + kSep);
  EXPECT_TRUE(p.editor.changed());
}

// Byte 1 is the field separator, so a name holding it would split the record in the wrong place.
// The file is refused with an error and the package keeps its ten lines.
TEST(PackageEditor, NamesThatAreNotPlainFileNamesAreNotAttached) {
  WithFiles p;
  p.attach("d", "bad\x01name.gif", "x");
  EXPECT_EQ(p.prompt.errors.size(), 1u);
  EXPECT_TRUE(p.editor.files().empty());
  EXPECT_EQ(p.editor.lines().size(), 10u);
}

TEST(PackageEditor, RemoveDeletesTheLineItsEntryCameFromAfterEarlierRemovals) {
  WithFiles p;
  for (const char* n : {"a.gif", "b.gif", "c.gif", "d.gif"}) p.attach("f", n, n);
  p.editor.removeFile(0);
  EXPECT_EQ(p.names(), (std::vector<std::string>{"b.gif", "c.gif", "d.gif"}));
  p.editor.removeFile(1);
  EXPECT_EQ(p.names(), (std::vector<std::string>{"b.gif", "d.gif"}));
  EXPECT_EQ(p.editor.lines()[10], AttachedFileRecord("b.gif", BytesToHex("b.gif")));
  EXPECT_EQ(p.editor.lines()[11], AttachedFileRecord("d.gif", BytesToHex("d.gif")));
  p.editor.removeFile(5);  // no such entry
  EXPECT_EQ(p.editor.lines().size(), 12u);
}

TEST(PackageEditor, ExtractWritesTheFileOfTheEntryEvenPastOtherLines) {
  Packager p;
  std::vector<std::string> lines = NewPackageLines();
  lines.push_back(AttachedFileRecord("first.txt", BytesToHex("first")));
  lines.push_back("Zsomething else");
  lines.push_back(AttachedFileRecord("second.txt", BytesToHex("second")));
  WritePackageFile(p.dir / "mixed.tem", lines);
  p.questions.openAnswers.push_back(p.dir / "mixed.tem");
  p.editor.open();
  ASSERT_EQ(p.editor.files().size(), 2u);

  p.questions.extractAnswers.push_back(p.dir / "out.txt");
  p.editor.extractFile(1);
  EXPECT_EQ(p.questions.offeredNames, std::vector<std::string>{"second.txt"});
  EXPECT_EQ(ReadFileBytes(p.dir / "out.txt"), "second");

  // A target that cannot be written is reported.
  p.questions.extractAnswers.push_back(p.dir / "none" / "out.txt");
  p.editor.extractFile(0);
  EXPECT_EQ(p.prompt.errors.size(), 1u);
}

TEST(PackageEditor, StyleSheetsAreEditedAsTextAndSavedBackIntoThePackage) {
  Packager p;
  WriteFileBytes(p.dir / "site.CSS", "body { color: black; }\n");
  // The length is given because the bytes include a zero, at which a plain C string would end. The
  // 7 takes in the literal's own closing zero, so the data has zeros both inside and at the end.
  WriteFileBytes(p.dir / "logo.png", std::string("\x89PNG\0\x01", 7));
  WriteFileBytes(p.dir / "print.css", "");
  for (const char* name : {"site.CSS", "logo.png", "print.css"}) {
    p.questions.attachAnswers.push_back(p.dir / name);
    p.editor.addFile();
  }
  const fs::path saved = p.saveAs("look.tem");
  // The result holds indexes into files(), not line numbers. The extension matches whatever its
  // letter case, and an empty sheet is listed too.
  EXPECT_EQ(p.editor.styleSheets(), (std::vector<int>{0, 2}));
  EXPECT_EQ(p.editor.attachedBytes(0), "body { color: black; }\n");
  EXPECT_EQ(p.editor.attachedBytes(1), std::string("\x89PNG\0\x01", 7));
  EXPECT_EQ(p.editor.attachedBytes(3), std::nullopt);

  p.editor.styleSheetButton();
  EXPECT_EQ(p.editor.page(), PackageEditor::Page::StyleSheet);
  ASSERT_TRUE(p.editor.setAttachedBytes(0, "body { color: navy; }\r\n"));
  // An index without an attached file is refused with false, where attachedBytes() gives nullopt.
  EXPECT_FALSE(p.editor.setAttachedBytes(7, "x"));
  EXPECT_TRUE(p.editor.changed());
  ASSERT_TRUE(p.editor.save());
  // Read back from the file by a fresh editor, the sheet is the new text, its name and
  // place kept, the other files as they were.
  Packager q;
  ASSERT_TRUE(q.editor.openPath(saved));
  ASSERT_EQ(q.editor.files().size(), 3u);
  EXPECT_EQ(q.editor.files()[0].name, "site.CSS");
  EXPECT_EQ(q.editor.attachedBytes(0), "body { color: navy; }\r\n");
  EXPECT_EQ(q.editor.attachedBytes(1), std::string("\x89PNG\0\x01", 7));
  EXPECT_FALSE(q.editor.changed());
}

// mine.tem holds no valid package, yet its path is returned: the choice of file does not look at
// the contents, and the damage comes to light in openPath(). The default path is returned although
// no such file was created here, so the caller cannot count on it existing.
TEST(PackageEditor, OpensOnTheBlogsPackageOrTheDefault) {
  TempDir dir;
  WriteFileBytes(dir / "mine.tem", "x");
  EXPECT_EQ(PackageToEdit(dir.path(), "mine.tem"), dir / "mine.tem");
  EXPECT_EQ(PackageToEdit(dir.path(), "gone.tem"), dir / "@default.tem");
  EXPECT_EQ(PackageToEdit(dir.path(), "../mine.tem"), dir / "@default.tem");
  EXPECT_EQ(PackageToEdit(dir.path(), ""), dir / "@default.tem");
  // A damaged package is said and the window starts a new one.
  Packager p;
  EXPECT_FALSE(p.editor.openPath(dir / "mine.tem"));
  EXPECT_EQ(p.prompt.errors.size(), 1u);
  EXPECT_EQ(p.editor.statusLine(), "New Template Package");
}

}  // namespace
}  // namespace lark
