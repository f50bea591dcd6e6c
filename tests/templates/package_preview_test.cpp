// The packager's preview: the copy of the package, its attached files, the twelve
// pages with the sample values, and the index page.
#include <gtest/gtest.h>

#include "templates/builtin_package.h"
#include "templates/hex.h"
#include "templates/package_format.h"
#include "templates/package_preview.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::RecordingStatus;
using test::ScriptedPrompt;
using test::TempDir;

// Record 1 shows page values, the Home Page record its own start; the others are empty
// and so take the Default Layout.
std::vector<std::string> SamplePackage() {
  // Ten empty records to start from, so only records 1 and 2 need text and the attached file lands
  // at index 10.
  std::vector<std::string> lines = NewPackageLines();
  // After the type digit come the start of page, the article, the start of the entries, one entry,
  // the end of the entries and the end of page. An article page joins fields 1, 2 and 6; an
  // entries page joins 1, 3, field 4 three times, 5 and 6.
  lines[1] = JoinTemplateRecord(
      {"1", "<h1>[%thispage.title%]|[%mainpage.title%]</h1>",
       "<div>[%entry.title%]|[%entry.text%]</div>", "<ul>", "<li>[%entry.teaser%]</li>",
       "</ul>", "[%IFNOTBLANK~~[%ISHOMEPAGE%]~~HOME%][%links.by.month.row.css%][%nosuch%]",
       "", "", ""});
  // Fields 3 and 5 are empty, so the three entries stand side by side with nothing around them.
  // The 20 blanks must appear unchanged at the end of both pages, which shows that slices are not
  // trimmed.
  lines[2] = JoinTemplateRecord({"2", "<h2>[%linkto.prior%]-[%custom.tag.10%]</h2>", "[%entry.url.related%]",
                                 "", "[%entry.id%]", "",
                                 "[%ISHOMEPAGE%][%linkto.rss20.href%]" + std::string(20, ' '),
                                 "", "", ""});
  lines.push_back(AttachedFileRecord("style.css", BytesToHex("body{}")));
  return lines;
}

// Each test makes its own, so the folder, the recorded errors and the status messages start empty.
// The temporary folder plays the part of the program's folder, and the preview is built below it.
struct Preview {
  TempDir dir;
  ScriptedPrompt prompt;
  RecordingStatus status;
  fs::path folder() const { return dir / "HTML" / "TemplatePreview"; }
  std::string page(const std::string& name) const { return ReadFileBytes(folder() / name); }
  // Without a name the package copy is saved as untitled.tem. The result is the index page's path,
  // or an empty path when the preview folder cannot be made.
  fs::path run(const std::vector<std::string>& lines, const fs::path& name = {}) {
    return BuildTemplatePreview(lines, name, dir.path(), status, prompt);
  }
};

TEST(TemplatePreview, TheTwelvePagesShowTheSampleValues) {
  Preview p;
  const fs::path index = p.run(SamplePackage());
  EXPECT_EQ(index, p.folder() / "index.html");
  EXPECT_TRUE(p.prompt.errors.empty());
  // This is all that the end of page in record 1 leaves on these pages: the home page condition is
  // blank, the links tag gives two sample links, and the unknown tag [%nosuch%] gives nothing.
  const std::string month =
      "<A HREF=\"#\" class=\"menulink\">var_links_by_month_row</A> | "
      "<A HREF=\"#\" class=\"menulink\">var_links_by_month_row</A>";
  const std::string text =
      "Var_entry_text var_entry_text var_entry_text var_entry_text var_entry_text "
      "var_entry_text var_entry_text var_entry_text var_entry_text<p>Var_entry_text "
      "var_entry_text var_entry_text var_entry_text var_entry_text var_entry_text "
      "var_entry_text var_entry_text var_entry_text var_entry_text var_entry_text "
      "var_entry_text";
  // The entry slice filled once. An entries page repeats it three times between the list tags of
  // fields 3 and 5.
  const std::string teaser =
      "<li>var_entry_BlogTeaser var_entry_BlogTeaser var_entry_BlogTeaser</li>";
  struct Case {
    std::string file, expected;
  };
  // Pages 3 and 6 equal page 1 because their records are empty and take the Default Layout. Page 2
  // has its own record, and there the home page tag gives TRUE, followed by the feed's file name.
  const Case cases[] = {
      {"1article.html", "<h1>var_thispage_title|var_mainpage_title</h1><div>var_entry_title|" +
                            text + "</div>" + month},
      {"1entries.html", "<h1>var_thispage_title|var_mainpage_title</h1><ul>" + teaser + teaser +
                            teaser + "</ul>" + month},
      {"2article.html",
       "<h2><A HREF=\"#\">var_linkto_prior</A>-var_BlogCustomTags10</h2>"
       "<A HREF=\"#\" class=\"entrylink\">var_entry_url_related</A>TRUErss.xml" +
           std::string(20, ' ')},
      {"2entries.html", "<h2><A HREF=\"#\">var_linkto_prior</A>-var_BlogCustomTags10</h2>"
                        "var_entry_idvar_entry_idvar_entry_idTRUErss.xml" + std::string(20, ' ')},
      {"3article.html", "<h1>var_thispage_title|var_mainpage_title</h1><div>var_entry_title|" +
                            text + "</div>" + month},
      {"6entries.html", "<h1>var_thispage_title|var_mainpage_title</h1><ul>" + teaser + teaser +
                            teaser + "</ul>" + month},
  };
  for (const Case& c : cases) EXPECT_EQ(p.page(c.file), c.expected) << c.file;
  // Only the Home Page preview counts as the home page.
  for (const char* f : {"1article.html", "4entries.html", "5article.html", "6article.html"})
    EXPECT_EQ(p.page(f).find("HOME"), std::string::npos) << f;
  // The preview folder also gets the package itself, byte for byte as JoinPackageLines writes it.
  EXPECT_EQ(p.page("untitled.tem"), JoinPackageLines(SamplePackage()));
  EXPECT_EQ(p.page("style.css"), "body{}");
}

TEST(TemplatePreview, TheIndexPageLinksTheTwelvePagesUnderThePackagesName) {
  Preview p;
  // The folder in this path does not exist and is not needed: the content comes from the lines,
  // and only the file name is used, for the title and the copy.
  p.run(NewPackageLines(), fs::path("/somewhere/else/My Layout.tem"));
  // The whole page is compared, so the titles, their order (article before entries for each
  // record) and the link targets are all fixed here.
  EXPECT_EQ(p.page("index.html"),
            "<HTML><BODY><B>Preview of My Layout.tem<P></B>"
            "<A HREF=\"1article.html\">Default Template with ARTICLE</A><P>"
            "<A HREF=\"1entries.html\">Default Template with ENTRIES</A><P>"
            "<A HREF=\"2article.html\">Home Page with ARTICLE</A><P>"
            "<A HREF=\"2entries.html\">Home Page with ENTRIES</A><P>"
            "<A HREF=\"3article.html\">Archive Index Template with ARTICLE</A><P>"
            "<A HREF=\"3entries.html\">Archive Index Template with ENTRIES</A><P>"
            "<A HREF=\"4article.html\">Archive Entry Template with ARTICLE</A><P>"
            "<A HREF=\"4entries.html\">Archive Entry Template with ENTRIES</A><P>"
            "<A HREF=\"5article.html\">Article Template with ARTICLE</A><P>"
            "<A HREF=\"5entries.html\">Article Template with ENTRIES</A><P>"
            "<A HREF=\"6article.html\">Static Template with ARTICLE</A><P>"
            "<A HREF=\"6entries.html\">Static Template with ENTRIES</A><P>"
            "</BODY></HTML>");
  EXPECT_TRUE(fs::exists(p.folder() / "My Layout.tem"));
  EXPECT_FALSE(fs::exists(p.folder() / "untitled.tem"));
  EXPECT_EQ(p.status.messages.front(), "Building Preview Pages");
  EXPECT_EQ(p.status.messages.back(), "Building Preview Pages - complete");
  // The status display must be hidden again once the work is done, after its "complete" message.
  EXPECT_FALSE(p.status.visible);
}

TEST(TemplatePreview, AttachedFileNamesThatLeaveTheFolderAreRefused) {
  Preview p;
  // Six files are attached: four with names that lead out of the folder or below it, one good, and
  // one with bad content.
  std::vector<std::string> lines = NewPackageLines();
  for (const char* bad : {"../escape.txt", "sub/inner.txt", "..", "/tmp/abs.txt"})
    lines.push_back(AttachedFileRecord(bad, BytesToHex("bad")));
  lines.push_back(AttachedFileRecord("fine.txt", BytesToHex("fine")));
  lines.push_back(AttachedFileRecord("broken.txt", "4G"));
  p.run(lines);
  // Four refused names and one failed decode. Each is reported by itself, and none of them stops
  // the files after it.
  EXPECT_EQ(p.prompt.errors.size(), 5u);
  // Where "../escape.txt" would land if the name were joined to the preview folder without a
  // check.
  EXPECT_FALSE(fs::exists(p.dir / "HTML" / "escape.txt"));
  EXPECT_FALSE(fs::exists(p.folder() / "sub"));
  EXPECT_EQ(p.page("fine.txt"), "fine");
  // Errors come in record order, so the broken file, attached last, is reported last.
  EXPECT_EQ(p.prompt.errors.back(), "Error extracting broken.txt from template package. Sorry.");
}

TEST(TemplatePreview, ADamagedPackageIsReportedAndThePreviewGoesOn) {
  Preview p;
  std::vector<std::string> lines = NewPackageLines();
  // Index 3 is reported as record 4, since messages count from 1.
  lines[3] = "x";
  ASSERT_FALSE(p.run(lines).empty());
  // One error only, and its path is the copy in the preview folder, not the place the package came
  // from.
  EXPECT_EQ(p.prompt.errors,
            std::vector<std::string>{"Error. Template Package [" +
                                     (p.folder() / "untitled.tem").string() +
                                     "] is damaged at record 4 and can not be used. Sorry"});
  // The last of the twelve pages is there, so the damage did not cut the work short.
  EXPECT_TRUE(fs::exists(p.folder() / "6entries.html"));
}

TEST(TemplatePreview, AFolderThatCannotBeMadeStopsThePreview) {
  Preview p;
  // A plain file with the name HTML makes it impossible to create the folders below it.
  test::WriteFileBytes(p.dir / "HTML", "a file in the way");
  EXPECT_TRUE(p.run(NewPackageLines()).empty());
  // Appending an empty path adds a trailing separator, which is how the message shows the folder.
  EXPECT_EQ(p.prompt.errors,
            std::vector<std::string>{"Cannot create " + (p.folder() / "").string()});
  // The early return must also leave the status display hidden.
  EXPECT_FALSE(p.status.visible);
}

TEST(TemplatePreview, OpeningTheIndexPage) {
  Preview p;
  std::vector<fs::path> opened;
  const fs::path index = p.run(NewPackageLines());
  // The opener is passed in as a callback, so the test can record the path and no browser starts.
  OpenTemplatePreview(index, p.prompt, [&](const fs::path& f) { opened.push_back(f); });
  EXPECT_EQ(opened, std::vector<fs::path>{index});
  fs::remove(index);
  OpenTemplatePreview(index, p.prompt, [&](const fs::path& f) { opened.push_back(f); });
  // Still the one call from before: with the index page gone the opener is not called, and the
  // user gets an information message, not an error.
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(p.prompt.informations,
            std::vector<std::string>{"Error: Index File is missing. Preview failed.\n\n" +
                                     index.string()});
}

}  // namespace
}  // namespace lark
