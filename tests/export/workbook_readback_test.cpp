// The workbooks read back by readers nobody here wrote: xlrd (.xls) and openpyxl
// (.xlsx) under Debian's Python, and LibreOffice converting the .xls to CSV.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdio>
#include <set>
#include <sstream>

#include "base/errors.h"
#include "export/export_blog.h"
#include "export/workbook.h"
#include "export/xls_writer.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::BlogBuilder;
using test::Entry;
using test::TempDir;

constexpr const char* kPython = "/usr/bin/python3";

std::string RunShell(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return "cannot start: " + command;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) output.append(buf, n);
  const int rc = pclose(pipe);
  if (rc != 0) output += "\nexit status " + std::to_string(rc);
  return output;
}

bool PythonHas(const char* module) {
  return fs::exists(kPython) && RunShell(std::string(kPython) + " -c 'import " + module + "'").empty();
}

std::set<std::string> Facts(const std::string& kind, const fs::path& file) {
  const std::string out = RunShell(std::string(kPython) + " " LARK_TEST_SOURCE_DIR "/tests/export/read_workbook.py " +
                              kind + " '" + file.string() + "'");
  std::set<std::string> facts;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) facts.insert(line);
  return facts;
}

// A blog with what the readers must see: dates with and without a time of day, numbers,
// text with characters beyond Latin-1, a 20,000-character text, and categories.
struct Fixture {
  TempDir dir;
  std::string longText;
  fs::path blog;
  Fixture() {
    for (int i = 0; longText.size() < 20000; ++i) longText += "Paragraph " + std::to_string(i) + " äöü € 漢字. ";
    longText = CutToUtf16Units(longText, 20000);
    BlogBuilder b(dir / "blog.zdb");
    b.category("Travel", "travel");
    b.entry(Entry("Short & sweet").at(2008, 4, 1, 9, 5, 7).text("line one\nline two").category(b.categoryKeys()[0]));
    b.entry(Entry("Long one").at(2007, 1, 2, 0, 0, 0).text(longText));
    b.option(101, "Käse Blog");
    blog = b.build();
  }
};

std::string LongTextFact(const std::string& text) {
  // 20,000 characters: the readers print its length and MD5; the length is the count of
  // characters, the digest that of the UTF-8 bytes, which the reader computes too.
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int mdLength = 0;
  EVP_Digest(text.data(), text.size(), md, &mdLength, EVP_md5(), nullptr);
  std::string digest;
  for (unsigned int i = 0; i < mdLength; ++i) {
    static const char* hex = "0123456789abcdef";
    digest += hex[md[i] >> 4];
    digest += hex[md[i] & 15];
  }
  std::size_t chars = 0;
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  return "text#len=" + std::to_string(chars) + ",md5=" + digest;
}

void ExpectWorkbookFacts(const std::set<std::string>& facts, const Fixture& f, bool xls) {
  auto has = [&](const std::string& fact) {
    if (facts.count(fact)) return;
    // Show what the reader said of the same cell or sheet.
    std::string near;
    const std::string key = fact.substr(0, fact.find('='));
    for (const std::string& f : facts)
      if (f.rfind(key, 0) == 0) near += "\n  " + f;
    ADD_FAILURE() << "missing: " << fact << near;
  };
  has("sheets=Blog Entries|Blog Categories|Blog Options");
  has("size Blog Entries=3x18");
  has("size Blog Categories=2x12");
  // Header row: the field names, bold Arial 10 centred both ways.
  has("cell Blog Entries!0,0=text:BlogKey");
  has("cell Blog Entries!0,1=text:BlogDateTime");
  has("cell Blog Entries!0,17=text:BlogCategory3");
  has("cell Blog Categories!0,1=text:CategoryTitle");
  has("cell Blog Options!0,4=text:OptionMemo");
  has("style Blog Entries!0,0=font=Arial,size=10,bold=1,h=center,v=center");
  // Data: dates as dates, numbers right, text left, in Arial 10 not bold.
  has("cell Blog Entries!1,1=date:2008-04-01 09:05:07");
  has("cell Blog Entries!2,1=date:2007-01-02 00:00:00");
  // In the system's short date and long time formats: the C locale's under the tests.
  has("numfmt Blog Entries!1,1=mm/dd/yy hh:mm:ss");
  has("cell Blog Entries!1,2=text:Short & sweet");
  has("cell Blog Entries!1,3=text:line one\\nline two");
  has("cell Blog Entries!1,4=number:1");
  has("style Blog Entries!1,0=font=Arial,size=10,bold=0,h=right,v=bottom");
  has("style Blog Entries!1,2=font=Arial,size=10,bold=0,h=left,v=bottom");
  has("cell Blog Entries!2,3=" + LongTextFact(f.longText));
  has("cell Blog Categories!1,1=text:Travel");
  // Column widths: a text field its size, numbers 11, dates 19.
  has("width Blog Entries!0=11");
  has("width Blog Entries!1=19");
  has("width Blog Entries!2=250");
  // Every option row, and its value text beyond ASCII.
  bool optionTitle = false;
  for (const std::string& fact : facts) optionTitle |= fact.find("=text:Käse Blog") != std::string::npos;
  EXPECT_TRUE(optionTitle);
  (void)xls;
}

TEST(WorkbookReadBack, XlsReadByXlrd) {
  if (!PythonHas("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  Fixture f;
  test::RecordingLog log;
  test::RecordingStatus status;
  test::ScriptedPrompt prompt;
  test::FixedClock clock;
  JobContext job{log, status, prompt, clock};
  auto file = ExportBlog({f.blog, ExportType::Xls, f.dir.path(), "book"}, job);
  ASSERT_TRUE(file);
  ExpectWorkbookFacts(Facts("xls", *file), f, true);
  EXPECT_TRUE(log.lines.empty());
}

TEST(WorkbookReadBack, XlsxReadByOpenpyxl) {
  if (!PythonHas("openpyxl")) GTEST_SKIP() << "python3-openpyxl is not installed";
  Fixture f;
  test::RecordingLog log;
  test::RecordingStatus status;
  test::ScriptedPrompt prompt;
  test::FixedClock clock;
  JobContext job{log, status, prompt, clock};
  auto file = ExportBlog({f.blog, ExportType::Xlsx, f.dir.path(), "book"}, job);
  ASSERT_TRUE(file);
  ExpectWorkbookFacts(Facts("xlsx", *file), f, false);
}

// Strings long enough to fill several CONTINUE records, split at every kind of place:
// Latin-1 and UTF-16 strings, one that starts right at a record's end.
TEST(WorkbookReadBack, SharedStringsAcrossContinueRecords) {
  if (!PythonHas("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  TempDir dir;
  WorkbookSheet sheet{"S", {{"T", FieldType::Memo, 10, CellAlign::Left}}, {}};
  std::vector<std::string> texts;
  for (std::size_t len : {8200u, 8213u, 8214u, 8215u, 9000u, 32767u, 17u, 40000u}) {
    texts.push_back(std::string(len, static_cast<char>('a' + texts.size())));
    std::string wide;
    for (std::size_t i = 0; i < len / 3; ++i) wide += "€";
    texts.push_back(wide);
  }
  // Long texts met twice are written twice; short ones once. Both read back the same.
  texts.push_back(texts[0]);
  texts.push_back(texts[13]);
  texts.push_back("short");
  texts.push_back("short");
  for (const std::string& t : texts) sheet.rows.push_back({t});
  WriteXlsFile(dir / "s.xls", {sheet});
  const auto facts = Facts("xls", dir / "s.xls");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string kept = CutToUtf16Units(texts[i], kMaxCellChars);
    const std::string fact = kept.size() > 80 ? LongTextFact(kept) : "text:" + kept;
    EXPECT_TRUE(facts.count("cell S!" + std::to_string(i + 1) + ",0=" + fact))
        << "row " << i + 1;
  }
}

// The last row a worksheet holds is written and read back; one more is refused, never
// wrapped round onto the header. A sheet without columns (a blog file without a category
// table) is an empty worksheet.
TEST(WorkbookReadBack, XlsSheetEdges) {
  if (!PythonHas("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  TempDir dir;
  WorkbookSheet full{"Full", {{"N", FieldType::Integer, 11, CellAlign::Right}}, {}};
  for (std::size_t i = 1; i <= kXlsRowsPerSheet; ++i) full.rows.push_back({static_cast<int64_t>(i)});
  const WorkbookSheet empty{"Empty", {}, {}};
  WriteXlsFile(dir / "edges.xls", {full, empty});
  const auto facts = Facts("xls", dir / "edges.xls");
  EXPECT_TRUE(facts.count("sheets=Full|Empty"));
  EXPECT_TRUE(facts.count("size Full=65536x1"));
  EXPECT_TRUE(facts.count("cell Full!0,0=text:N"));
  EXPECT_TRUE(facts.count("cell Full!65535,0=number:65535"));
  EXPECT_TRUE(facts.count("size Empty=0x0"));

  full.rows.push_back({int64_t{65536}});
  EXPECT_THROW(WriteXlsFile(dir / "over.xls", {full}), LarkError);
  EXPECT_FALSE(fs::exists(dir / "over.xls"));
}

// Texts a blog file may hold but the formats cannot: a NUL, other control characters,
// U+FFFE, bytes that are not UTF-8, and Windows line breaks. Each reader sees U+FFFD in
// their place and LF for the breaks, and the log names the entry and the field.
struct UnholdableFixture {
  TempDir dir;
  fs::path blog;
  UnholdableFixture() {
    BlogBuilder b(dir / "blog.zdb");
    b.entry(Entry("Bad\x01title").at(2008, 4, 1).text(std::string("a\r\nb\0c\xEF\xBF\xBE" "d\xC3(e\rf", 15)));
    blog = b.build();
  }
};

constexpr const char* kHeldText = "text:a\\nb\xEF\xBF\xBD" "c\xEF\xBF\xBD" "d\xEF\xBF\xBD(e\\nf";

void ExpectUnholdableNamed(const test::RecordingLog& log) {
  const auto red = log.texts(LogColor::Red);
  auto named = [&](const std::string& field) {
    for (const std::string& line : red)
      if (line.find("Blog Entries: row 2 (BlogKey 1, \"Bad\xEF\xBF\xBDtitle\"), field " + field) == 0 &&
          line.find("replaced by U+FFFD") != std::string::npos)
        return true;
    return false;
  };
  EXPECT_TRUE(named("BlogTitle")) << log.joined();
  EXPECT_TRUE(named("BlogText")) << log.joined();
}

TEST(WorkbookReadBack, UnholdableCharactersReplacedForEachReader) {
  if (!PythonHas("xlrd") || !PythonHas("openpyxl")) GTEST_SKIP() << "python3-xlrd or python3-openpyxl missing";
  UnholdableFixture f;
  for (ExportType type : {ExportType::Xls, ExportType::Xlsx}) {
    SCOPED_TRACE(ExportExtension(type));
    test::RecordingLog log;
    test::RecordingStatus status;
    test::ScriptedPrompt prompt;
    test::FixedClock clock;
    JobContext job{log, status, prompt, clock};
    auto file = ExportBlog({f.blog, type, f.dir.path(), "held"}, job);
    ASSERT_TRUE(file);
    const auto facts = Facts(type == ExportType::Xls ? "xls" : "xlsx", *file);
    EXPECT_TRUE(facts.count(std::string("cell Blog Entries!1,3=") + kHeldText));
    EXPECT_TRUE(facts.count("cell Blog Entries!1,2=text:Bad\xEF\xBF\xBDtitle"));
    ExpectUnholdableNamed(log);
  }
}

TEST(WorkbookReadBack, XlsOpenedByLibreOffice) {
  const std::string which = RunShell("command -v libreoffice");
  if (which.find("exit status") != std::string::npos || which.empty())
    GTEST_SKIP() << "libreoffice is not installed";
  Fixture f;
  test::RecordingLog log;
  test::RecordingStatus status;
  test::ScriptedPrompt prompt;
  test::FixedClock clock;
  JobContext job{log, status, prompt, clock};
  auto file = ExportBlog({f.blog, ExportType::Xls, f.dir.path(), "book"}, job);
  ASSERT_TRUE(file);
  const fs::path out = f.dir.path() / "csv";
  const std::string profile = "file://" + (f.dir.path() / "profile").string();
  const std::string log_ = RunShell("HOME='" + f.dir.path().string() + "' libreoffice -env:UserInstallation=" + profile +
                               " --headless --convert-to csv --outdir '" + out.string() + "' '" + file->string() + "'");
  const fs::path csv = out / "book.csv";
  ASSERT_TRUE(fs::exists(csv)) << log_;
  const std::string text = test::ReadFileBytes(csv);
  EXPECT_EQ(text.rfind("BlogKey,BlogDateTime,BlogTitle,BlogText,", 0), 0u) << text.substr(0, 200);
  EXPECT_NE(text.find("Short & sweet"), std::string::npos);
  EXPECT_NE(text.find("Paragraph 0 "), std::string::npos);

  // The .xlsx with the replaced characters opens too, and its cell is whole.
  UnholdableFixture held;
  auto xlsx = ExportBlog({held.blog, ExportType::Xlsx, held.dir.path(), "held"}, job);
  ASSERT_TRUE(xlsx);
  const std::string log2 = RunShell("HOME='" + f.dir.path().string() + "' libreoffice -env:UserInstallation=" + profile +
                                    " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" + out.string() +
                                    "' '" + xlsx->string() + "'");
  ASSERT_TRUE(fs::exists(out / "held.csv")) << log2;
  EXPECT_NE(test::ReadFileBytes(out / "held.csv").find("\"a\nb\xEF\xBF\xBD" "c\xEF\xBF\xBD" "d\xEF\xBF\xBD(e\nf\""),
            std::string::npos)
      << test::ReadFileBytes(out / "held.csv");
}

}  // namespace
}  // namespace lark
