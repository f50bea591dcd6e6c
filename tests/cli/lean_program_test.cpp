// wrenpost-cli leaves libcurl, libgsf and libxlsxwriter to wrenpost-cli-full beside it and
// hands publish, check-server and export over to that program: the built programs, run as
// a user runs them.
#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <stdexcept>

#include "cli/cli_app.h"
#include "tests/support/blog_builder.h"
#include "tests/support/cli_runner.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace lark {
namespace {

namespace fs = std::filesystem;

// Both programs come from one build folder, since the lean one looks for its companion beside
// itself.
const fs::path kLean = fs::path(LARK_BIN_DIR) / "wrenpost-cli";
const fs::path kFull = fs::path(LARK_BIN_DIR) / "wrenpost-cli-full";

// The libraries a program file names in its dynamic section (DT_NEEDED), read from the
// ELF file itself: what the loader maps before main, whatever `ldd` would resolve.
std::set<std::string> NeededLibraries(const fs::path& program) {
  // The path through the file is header, section table, dynamic section, then the string table
  // that section points to. Each read goes through the bounds check below, so a truncated file
  // ends in an exception.
  const std::string bytes = test::ReadFileBytes(program);
  // The offset is compared first so that the subtraction cannot wrap around. For a 4-byte file and
  // the 64-byte header, 0 > 4 is false, then 64 > 4 throws.
  auto at = [&](std::uint64_t offset, std::uint64_t size) {
    if (offset > bytes.size() || size > bytes.size() - offset)
      throw std::runtime_error(program.string() + ": cut short");
    return bytes.data() + offset;
  };
  Elf64_Ehdr header;
  // Copied out rather than cast, because an offset inside the string need not be aligned for the
  // struct.
  std::memcpy(&header, at(0, sizeof header), sizeof header);
  // The class must be checked along with the magic: a 32-bit file has the same magic but other
  // field sizes, so the Elf64 structs would read nonsense from it.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
    throw std::runtime_error(program.string() + ": not a 64-bit ELF file");
  auto section = [&](std::size_t index) {
    Elf64_Shdr s;
    // The step between section headers is the size the file declares, not sizeof s.
    std::memcpy(&s, at(header.e_shoff + index * header.e_shentsize, sizeof s), sizeof s);
    return s;
  };
  std::set<std::string> needed;
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr dynamic = section(i);
    if (dynamic.sh_type != SHT_DYNAMIC) continue;
    // For a dynamic section sh_link is the index of the string table its entries refer to.
    const Elf64_Shdr names = section(dynamic.sh_link);
    // Only whole entries are read. With 16-byte entries and a section of 40 bytes, those at 0 and
    // 16 are taken and the remaining 8 bytes are ignored.
    for (std::uint64_t e = 0; e + sizeof(Elf64_Dyn) <= dynamic.sh_size; e += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry;
      std::memcpy(&entry, at(dynamic.sh_offset + e, sizeof entry), sizeof entry);
      // DT_NULL ends the array even when the section is longer; what follows is padding.
      if (entry.d_tag == DT_NULL) break;
      if (entry.d_tag != DT_NEEDED) continue;
      // The entry holds an offset into the string table, not the name itself. The name starts
      // there and runs to its NUL.
      const char* name = at(names.sh_offset + entry.d_un.d_val, 1);
      needed.insert(std::string(name, strnlen(name, names.sh_size - entry.d_un.d_val)));
    }
  }
  return needed;
}

// The stem must be followed by ".so" or "-", so "libz" matches libz.so.1 but not libzstd.so.1,
// while "libglib" still matches libglib-2.0.so.0.
bool NamesLibrary(const std::set<std::string>& needed, const std::string& stem) {
  for (const std::string& n : needed)
    if (n.rfind(stem + ".so", 0) == 0 || n.rfind(stem + "-", 0) == 0) return true;
  return false;
}

TEST(LeanProgram, LinksNoneOfTheHeavyLibraries) {
  const std::set<std::string> lean = NeededLibraries(kLean);
  const std::set<std::string> full = NeededLibraries(kFull);
  std::string leanList;
  for (const std::string& n : lean) leanList += n + " ";
  // What generation needs is there: the reader sees the entries.
  for (const char* stem : {"libsqlite3", "libz", "libmd4c-html"})
    EXPECT_TRUE(NamesLibrary(lean, stem)) << stem << " missing from " << leanList;
  // The companion names the heavy ones, so their absence below is not the reader's doing.
  for (const char* stem : {"libcurl", "libgsf", "libxlsxwriter"})
    EXPECT_TRUE(NamesLibrary(full, stem)) << stem << " missing from wrenpost-cli-full";
  // Wider than the list above: it also names libraries that libcurl and libgsf commonly draw on,
  // such as libssh2 and libglib, so a direct link to one of those is noticed too.
  for (const char* stem : {"libcurl", "libgsf", "libgobject", "libglib", "libgio", "libxml2",
                           "libxlsxwriter", "libssh2", "libgnutls", "libnghttp2"})
    EXPECT_FALSE(NamesLibrary(lean, stem)) << "wrenpost-cli links " << stem << ": " << leanList;
}

TEST(LeanProgram, ReaderRefusesWhatIsNoProgram) {
  test::TempDir dir;
  // 128 bytes are more than the header needs, so this file passes the length check and is refused
  // for its magic.
  test::WriteFileBytes(dir / "text", std::string(128, 'x'));
  EXPECT_THROW(NeededLibraries(dir / "text"), std::runtime_error);
  // The magic is right, but 4 bytes cannot hold a header. The literal is split because E is a hex
  // digit and would otherwise be read as part of the \x escape.
  test::WriteFileBytes(dir / "short", "\x7f" "ELF");
  EXPECT_THROW(NeededLibraries(dir / "short"), std::runtime_error);
}

using test::ProgramRun;
using test::RunProgram;

// A blog whose three generated pages were never published, published by file copy.
struct CopyBlog {
  // home must stay the first member: the two paths below are initialised from it.
  test::TempDir home;
  fs::path blog = home / "lean.zdb";
  fs::path destination = home / "www";
  // Builds the blog and generates its pages in this process, leaving the destination folder
  // unmade. A failure throws, because the fatal gtest assertions return from the function and
  // cannot be used in a constructor.
  CopyBlog() {
    test::BlogBuilder(blog, home.path())
        .entry(test::Entry("First"))
        .option(102, "http://www.example.com/blog/")
        .option(404, "http://www.example.com/blog/index.html")
        .options([&](BlogOptionsRec& o) {
          o.PublishingLocation = 1;
          o.FileCopyDestination = destination.string();
        })
        .build();
    test::CliResult generated = test::RunCliIn(home.path(), {"generate", blog.string()});
    if (generated.rc != 0) throw std::runtime_error(generated.out + generated.err);
  }
};

TEST(LeanProgram, HandedOverCommandsAnswerAsTheFullProgram) {
  CopyBlog b;
  const std::string home = b.home.path().string(), blog = b.blog.string();
  // Both programs run on the same blog, the lean one first, so a line belongs here only if it
  // leaves the blog as it was. A real publish would leave the second program less to send, and the
  // outputs would differ.
  const std::vector<std::vector<std::string>> commandLines = {
      {"--home", home, "publish", blog, "--dry-run"},
      {"--home", home, "publish", blog, "--limit", "0"},
      {"--home", home, "publish"},
      {"--home", home, "check-server", blog},
      {"--home", home, "check-server", blog, "--accept-host-key", "MD5:00"},
      {"--home", home, "export", blog, "--type", "csv"},
      {"--home", home, "export", blog},
      {"--home", home, "--help"},
      {"--home", home, "no-such-command"},
  };
  for (const auto& args : commandLines) {
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    const ProgramRun lean = RunProgram(kLean, args);
    const ProgramRun full = RunProgram(kFull, args);
    EXPECT_EQ(lean.rc, full.rc);
    EXPECT_EQ(lean.out, full.out);
    EXPECT_EQ(lean.err, full.err);
    // Every one of them says something, so equal output is not two silences.
    EXPECT_FALSE(lean.out.empty() && lean.err.empty());
  }
  // The preview names what the real run then copies.
  const ProgramRun preview = RunProgram(kLean, {"--home", home, "publish", blog, "--dry-run"});
  EXPECT_EQ(preview.rc, 0);
  EXPECT_NE(preview.out.find("index.html"), std::string::npos) << preview.out;
  // A preview must not even create the destination folder.
  EXPECT_FALSE(fs::exists(b.destination));
}

TEST(LeanProgram, HandedOverJobsRunToTheirEnd) {
  CopyBlog b;
  const std::string home = b.home.path().string(), blog = b.blog.string();
  const ProgramRun published = RunProgram(kLean, {"--home", home, "publish", blog});
  EXPECT_EQ(published.rc, 0) << published.out << published.err;
  EXPECT_NE(published.out.find("File Copy complete.\n"), std::string::npos) << published.out;
  EXPECT_TRUE(fs::is_regular_file(b.destination / "index.html"));
  // Nothing is left to send: the rows were marked by the program that sent them.
  const ProgramRun again = RunProgram(kLean, {"--home", home, "publish", blog, "--dry-run"});
  EXPECT_NE(again.out.find("Would upload 0 files"), std::string::npos) << again.out;

  for (const char* type : {"xml", "xls", "xlsx"}) {
    SCOPED_TRACE(type);
    const fs::path dir = b.home / (std::string("export-") + type);
    // Each type gets a folder of its own, so the parent path checked below can only come from this
    // run's --dir.
    const ProgramRun exported = RunProgram(kLean, {"--home", home, "export", blog, "--type", type, "--dir", dir.string()});
    ASSERT_EQ(exported.rc, 0) << exported.out << exported.err;
    // The last line printed is the path of the written file. The final newline is cut and the text
    // after the last remaining one is kept: "a\n/x/b.xml\n" gives "/x/b.xml". If there is only one
    // line, rfind returns npos, npos + 1 wraps to 0, and the whole line is kept.
    std::string last = exported.out.substr(0, exported.out.size() - 1);
    last = last.substr(last.rfind('\n') + 1);
    EXPECT_EQ(fs::path(last).parent_path(), dir);
    EXPECT_EQ(fs::path(last).extension(), std::string(".") + type);
    EXPECT_GT(fs::file_size(last), 0u);
  }
  // The import reads with libxml2, which only the companion loads.
  test::WriteFileBytes(b.home / "feed.xml",
                       "<rss version=\"2.0\"><channel><item><title>From a feed</title><guid>g1</guid>"
                       "<pubDate>Tue, 10 Jun 2003 04:00:00 GMT</pubDate></item></channel></rss>");
  const ProgramRun imported =
      RunProgram(kLean, {"--home", home, "import", blog, "--from", "feed", (b.home / "feed.xml").string()});
  EXPECT_EQ(imported.rc, 0) << imported.out << imported.err;
  EXPECT_NE(imported.out.find("Imported 1 entry"), std::string::npos) << imported.out;
}

TEST(LeanProgram, ListsTheCommandsAsTheFullTable) {
  const ProgramRun lean = RunProgram(kLean, {"--help"});
  test::TempDir home;
  const test::CliResult inProcess = test::RunCliIn(home.path(), {"--help"});
  EXPECT_EQ(lean.rc, 0);
  // The help goes to stderr although the status is 0, so err is compared and not out.
  EXPECT_EQ(lean.err, inProcess.err);
  EXPECT_NE(lean.err.find("\n  publish BLOG.zdb [--limit N]"), std::string::npos) << lean.err;
}

TEST(LeanProgram, SaysWhyTheFullProgramCannotStart) {
  CopyBlog b;
  test::TempDir alone;
  const fs::path lean = alone / "wrenpost-cli";
  // The lean program is copied to a folder of its own, because beside the original it would find
  // the real companion and start it.
  fs::copy_file(kLean, lean);
  const fs::path full = alone / "wrenpost-cli-full";
  const std::string home = b.home.path().string(), blog = b.blog.string();
  struct Case {
    const char* what;
    bool companion;  // a copy of wrenpost-cli-full without execute permission
    std::vector<std::string> args;
    std::string reason;
  };
  // The third line has no --home, so the command name is also tested as the first argument.
  const Case cases[] = {
      {"missing", false, {"--home", home, "publish", blog, "--dry-run"}, "No such file or directory"},
      {"missing", false, {"--home", home, "export", blog, "--type", "xml"}, "No such file or directory"},
      {"missing", false, {"check-server", blog}, "No such file or directory"},
      {"not executable", true, {"--home", home, "publish", blog}, "Permission denied"},
  };
  for (const Case& c : cases) {
    // The message quotes the command, which is the third argument after "--home" and its value,
    // and otherwise the first.
    const std::string command = c.args[0] == "--home" ? c.args[2] : c.args[0];
    SCOPED_TRACE(std::string(c.what) + " " + command);
    // Clears the companion left by an earlier case. Removing a file that is not there is no error,
    // whereas copy_file would fail on one that is.
    fs::remove(full);
    if (c.companion) {
      fs::copy_file(kFull, full);
      // No execute bit for anyone, so the start is refused even when the tests run as root.
      fs::permissions(full, fs::perms::owner_read | fs::perms::owner_write);
    }
    const ProgramRun r = RunProgram(lean, c.args);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, "");
    // The whole of stderr is compared, so the message must name the full path tried, the command
    // and the system's reason, with nothing before or after.
    EXPECT_EQ(r.err, "wrenpost-cli: cannot start " + full.string() + ", which runs \"" + command +
                         "\": " + c.reason + "\n");
  }
  // Nothing was published or exported, and the program folder was left alone.
  EXPECT_FALSE(fs::exists(b.destination));
  EXPECT_FALSE(fs::exists(alone / "HTML"));

  // Alone, it still runs every job of its own.
  fs::remove(full);
  const ProgramRun generated = RunProgram(lean, {"--home", home, "generate", blog});
  EXPECT_EQ(generated.rc, 0) << generated.out << generated.err;
  EXPECT_NE(generated.out.find("Done!\n"), std::string::npos) << generated.out;
  const ProgramRun marked = RunProgram(lean, {"--home", home, "mark-all-published", blog});
  EXPECT_EQ(marked.rc, 0) << marked.out << marked.err;
}

}  // namespace
}  // namespace lark
