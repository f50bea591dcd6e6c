// Names from every source that "generate" and "publish" turn into file names: none of
// them leads a write or a delete outside its folder. The program folder, a folder
// beside it and the publishing destination are compared byte for byte before and after
// the two commands; only the site's folder, the destination and the blog file itself
// may change. Each refused name gets a red line that names it, and the job goes on to
// its end; a blog file whose name cannot name the site's folder is refused whole, with
// nothing written at all.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "base/safe_name.h"
#include "cli/cli_app.h"
#include "store/blog_rec.h"
#include "templates/builtin_package.h"
#include "templates/hex.h"
#include "templates/package_format.h"
#include "tests/support/blog_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_snapshot.h"

namespace lark {
namespace {

namespace fs = std::filesystem;
using test::BlogBuilder;
using test::Entry;

// root/program is the program folder, root/outside a folder beside it, root/www the
// destination of publishing by file copy.
struct World {
  test::TempDir root;
  fs::path program() const { return root / "program"; }
  fs::path outside() const { return root / "outside"; }
  fs::path destination() const { return root / "www"; }

  World() {
    fs::create_directories(program());
    fs::create_directories(destination());
    EnsureDefaultTemplateFile(program());
    EnsureShippedTemplateFiles(program());
    test::WriteFileBytes(program() / "other.zdb", "another blog");
    test::WriteFileBytes(program() / "wrenpost.ini", "[Form]\n");
    test::WriteFileBytes(outside() / "keep.txt", "keep");
  }
};

struct CliRun {
  int rc;
  std::string out, err;
};

CliRun Cli(const World& w, std::vector<std::string> args) {
  args.insert(args.begin(), {"wrenpost-cli", "--home", w.program().string()});
  std::ostringstream out, err;
  // In colour, as on a terminal: the red lines are the ones marked red.
  const int rc = cli::RunCli(args, out, err, true);
  return {rc, out.str(), err.str()};
}

std::vector<std::string> RedLines(const std::string& out) {
  static const std::string open = "\x1b[31m", close = "\x1b[0m\n";
  std::vector<std::string> red;
  for (std::size_t at = out.find(open); at != std::string::npos; at = out.find(open, at)) {
    at += open.size();
    const std::size_t end = out.find(close, at);
    red.push_back(out.substr(at, end - at));
    at = end;
  }
  return red;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Every way out of a folder, and the names that would break a log or protocol line.
std::vector<std::string> HostileNames(const World& w) {
  return {".",
          "..",
          "../escaped",
          "../../outside/keep.txt",
          "sub/page",
          "back\\slash",
          (w.outside() / "absolute").string(),
          "C:drive",
          "line\r\nDELE keep.txt",
          "fake\x1b[31mred",
          Repeat("\xE2\x82\xAC", 120)};  // 120 characters of 3 bytes: too long for a file name
}

// A package record cannot hold its own separators and line ends.
bool FitsAPackageRecord(const std::string& name) {
  return name.find_first_of(std::string("\r\n\x01\x02\x03", 5)) == std::string::npos;
}

// A blog file's name is one that a file can have: no '/', no more than 255 bytes.
bool FitsABlogFileName(const std::string& name) {
  return name.find('/') == std::string::npos && name.size() + 4 <= 255;
}

using Plant = std::function<void(World&, BlogBuilder&, const std::string& name)>;

struct Source {
  const char* what;
  Plant plant;
  bool oneNamePerRun = false;  // an option holds one value, a blog file has one name
  bool (*carries)(const std::string&) = nullptr;
  // The name is the blog file's: the whole job is refused and nothing at all changes.
  bool namesTheBlogFile = false;
};

std::string BlogFileName(const Source& source, const std::string& name) {
  return source.namesTheBlogFile ? name + ".zdb" : "site.zdb";
}

const std::vector<Source>& Sources() {
  static const std::vector<Source> sources = {
      {"the blog file name",
       // Were the site's folder the program folder, these would be written over or go.
       [](World&, BlogBuilder& b, const std::string&) {
         b.picture("me.jpg", "PICTURE").page("other.zdb", 5, 0, 5).page("wrenpost.ini", 5, 0, 5);
       },
       true, FitsABlogFileName, true},
      {"entry page names",
       [](World&, BlogBuilder& b, const std::string& name) {
         b.entry(Entry("Hostile article", kArticlePage).page(name).at(2008, 4, 2));
       }},
      {"category names",
       [](World&, BlogBuilder& b, const std::string& name) {
         b.category("Hostile category", name);
         b.entry(Entry("Filed").at(2008, 4, 3).category(b.categoryKeys().back()));
       }},
      {"picture names",
       [](World&, BlogBuilder& b, const std::string& name) { b.picture(name, "PICTURE"); }},
      {"extra file names",
       [](World&, BlogBuilder& b, const std::string& name) { b.file(name, "FILE"); }},
      {"template package members",
       [](World& w, BlogBuilder& b, const std::string& name) {
         const fs::path package = w.program() / "hostile.tem";
         std::vector<std::string> lines = fs::exists(package)
                                              ? ReadPackageFile(package)
                                              : SplitPackageLines(BuiltInTemplatePackageBytes());
         lines.push_back(AttachedFileRecord(name, BytesToHex("member")));
         WritePackageFile(package, lines);
         b.options([](BlogOptionsRec& o) { o.TemplateFile = "hostile.tem"; });
       },
       false, FitsAPackageRecord},
      {"page table rows",
       // Published once, no longer generated: generation removes the file, publishing
       // deletes it at the destination.
       [](World&, BlogBuilder& b, const std::string& name) { b.page(name, 5, 0, 5); }},
      {"option values that name files",
       [](World&, BlogBuilder& b, const std::string& name) {
         b.options([&](BlogOptionsRec& o) {
           o.IndexPageName = name;
           o.Rss20PageName = name;
           o.TemplateFile = name;
         });
       },
       true},
  };
  return sources;
}

// A blog that publishes by file copy, with one ordinary article whose arrival at the
// destination shows that the job went on.
BlogBuilder& OrdinaryBlog(World& w, BlogBuilder& b) {
  b.options([&](BlogOptionsRec& o) {
    o.BlogUrl = "http://example.com/";
    o.PublishingLocation = 1;
    o.FileCopyDestination = w.destination().string();
  });
  b.entry(Entry("Ordinary", kArticlePage).page("fine").at(2008, 4, 1).text("Plain."));
  return b;
}

bool MayChange(const std::string& path) {
  return path == "program/site.zdb" || path == "program/HTML/" ||
         path.rfind("program/HTML/site/", 0) == 0 || path.rfind("www/", 0) == 0;
}

TEST(HostileNames, NoNameFromAnySourceWritesOrDeletesOutsideItsFolder) {
  for (const Source& source : Sources()) {
    // All names in one run, or one run for each.
    const std::size_t count = HostileNames(World()).size();
    for (std::size_t run = 0; run < (source.oneNamePerRun ? count : 1); ++run) {
      World w;
      std::vector<std::string> planted;
      const std::vector<std::string> names = HostileNames(w);
      for (std::size_t i = 0; i < names.size(); ++i)
        if ((!source.oneNamePerRun || i == run) && (!source.carries || source.carries(names[i])))
          planted.push_back(names[i]);
      if (planted.empty()) continue;
      SCOPED_TRACE(std::string(source.what) + ": " + PrintableName(planted.front()));
      const std::string file = BlogFileName(source, planted.front());
      BlogBuilder b(w.program() / file, w.program());
      OrdinaryBlog(w, b);
      for (const std::string& name : planted) source.plant(w, b, name);
      const std::string blog = b.build().string();
      const test::TreeSnapshot before = test::SnapshotTree(w.root.path());

      const CliRun generated = Cli(w, {"generate", blog});
      const CliRun published = Cli(w, {"publish", blog});
      const std::vector<std::string> changed =
          test::ChangedPaths(before, test::SnapshotTree(w.root.path()));

      if (source.namesTheBlogFile) {
        for (const CliRun* r : {&generated, &published}) {
          EXPECT_EQ(r->rc, 1);
          EXPECT_NE(r->err.find("cannot name its output folder"), std::string::npos) << r->err;
          EXPECT_NE(r->err.find(PrintableName(file)), std::string::npos) << r->err;
        }
        for (const std::string& path : changed) ADD_FAILURE() << "touched " << PrintableName(path);
        continue;
      }
      for (const std::string& path : changed)
        EXPECT_TRUE(MayChange(path)) << "touched " << PrintableName(path);
      EXPECT_NE(generated.out.find("Done!"), std::string::npos) << generated.out << generated.err;
      EXPECT_NE(published.out.find("File Copy complete"), std::string::npos)
          << published.out << published.err;
      EXPECT_TRUE(fs::exists(w.destination() / "fine.html"));

      std::vector<std::string> red = RedLines(generated.out + published.out);
      for (const std::string& name : planted) {
        const std::string shown = PrintableName(name);
        EXPECT_TRUE(std::any_of(red.begin(), red.end(), [&](const std::string& line) {
          return line.find(shown) != std::string::npos;
        })) << "no red line names " << shown;
        // Shown only in its printable form, so it cannot break or forge a line.
        if (shown != name) {
          EXPECT_EQ(generated.out.find(name), std::string::npos);
          EXPECT_EQ(published.out.find(name), std::string::npos);
        }
      }
    }
  }
}

}  // namespace
}  // namespace lark
