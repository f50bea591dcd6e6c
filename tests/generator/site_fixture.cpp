/*
 * Writes a small template package for the generator tests, runs a whole page generation over a
 * blog file, and checks the links in the folder that comes out. Generation::run hands
 * GeneratePages the log, prompt, clock and settings and keeps the outcome for the test to inspect.
 * BrokenLinks loads the folder through ReadSite, takes the addresses from each page with Hrefs and
 * looks them up among the loaded files, so a link counts only if its file is really there. Shell
 * stands apart and runs a command for its output and status.
 */
#include "tests/generator/site_fixture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/job_context.h"
#include "generator/html_gen.h"
#include "store/blog_db.h"
#include "templates/hex.h"
#include "templates/package_format.h"
#include "tests/support/temp_dir.h"

namespace lark::test {

namespace fs = std::filesystem;

void WriteTestPackage(const fs::path& file) {
  std::vector<std::string> lines = NewPackageLines();
  lines[0] = DescriptionRecord("Test package: every list and link of a page.");
  for (int t = 1; t <= 6; ++t) {
    SliceTable s{};
    s[0] = std::to_string(t);
    // The T1 to T6 comment lets a test see from a finished page which template made it.
    s[1] = "<!--T" + std::to_string(t) +
           "--><html><head><title>[%thispage.title%]</title>"
           "<link rel=\"stylesheet\" href=\"style.css\"></head><body>\r\n"
           "<div class=\"nav\">[%links.navbar.column%]</div>\r\n"
           "<div class=\"months\">[%links.by.month.column.css%]</div>\r\n"
           "<div class=\"cats\">[%links.by.category.row%]</div>\r\n"
           "<div class=\"static\">[%links.static.row%]</div>\r\n"
           "<div class=\"articles\">[%links.articles.row%]</div>\r\n"
           "<div class=\"menu\">[%thispage.menutree.css%]</div>\r\n"
           "<h1>[%thispage.title%]</h1><img src=\"dot.gif\">"
           "<a href=\"[%linkto.rss20.href%]\">RSS</a>\r\n";
    s[2] = "<div class=\"article\"><h2>[%entry.title%]</h2>\r\n[%entry.text%]\r\n"
           "[%entry.url.related%]</div>\r\n";
    // Opens the div that slice 5 closes, with the entries of slice 4 between them; change the two
    // together.
    s[3] = "<div class=\"list\"><!-- entries of this page follow, one by one -->\r\n";
    s[4] = "<div class=\"entry\"><a href=\"[%entry.permalink.href%]\">[%entry.title%]</a> "
           "[%entry.date.words%]<br>[%entry.text%] [%entry.url.related%]</div>\r\n";
    s[5] = "</div><!-- the end of the entries of this page, after the list -->\r\n";
    s[6] = "<div class=\"links\">[%linkto.prior%] [%linkto.next%] [%linkto.parent%] "
           "[%linkto.index.mainpage%] [%linkto.index.by.month%] [%linkto.index.articles%] "
           "[%linkto.index.category%] [%linkto.index.recententries%]</div>\r\n"
           "[%IFNOTBLANK~~[%ISHOMEPAGE%]~~<p>This is the home page.</p>%]</body></html>\r\n";
    lines[t] = JoinTemplateRecord(s);
  }
  // Slice 1 refers to style.css and dot.gif, so both are attached under exactly these names.
  lines.push_back(AttachedFileRecord("style.css", BytesToHex("body { color: black; }\n")));
  // The length is given because the bytes contain zeros: 6 of signature and 4 more make 10, and
  // without it the string would end at the first zero.
  lines.push_back(AttachedFileRecord("dot.gif", BytesToHex(std::string("GIF89a\x01\0\x01\0", 10))));
  WritePackageFile(file, lines);
}

Generation::Generation(fs::path h, fs::path b) : home(std::move(h)), blogFile(std::move(b)) {}

// Returns whether the generation reached its end. If it is stopped, the site reached so far is
// kept and the exception goes on to the caller, with result and options left as they were.
bool Generation::run() {
  BlogDb blog(home);
  blog.OpenBlogFile(blogFile, prompt);
  JobContext job{log, status, prompt, clock};
  job.progress = &progress;
  job.cancel = cancel;
  try {
    result = GeneratePages(blog, job, settings);
  } catch (const GenerationStopped& stopped) {
    if (stopped.reached().site) site = *stopped.reached().site;
    throw;
  }
  if (result.site) site = *result.site;
  options = blog.options();
  return result.reachedEnd;
}

// Takes only the files directly in the folder, not those in subfolders. The map sorts by name,
// which keeps the order of BrokenLinks steady.
std::map<std::string, std::string> ReadSite(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file())
      files[entry.path().filename().string()] = ReadFileBytes(entry.path());
  return files;
}

namespace {

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsPage(const std::string& name) {
  std::string l = Lower(name);
  auto ends = [&](const std::string& e) {
    return l.size() >= e.size() && l.compare(l.size() - e.size(), e.size(), e) == 0;
  };
  return ends(".html") || ends(".htm");
}

}  // namespace

// Searches a lower-case copy but cuts the address from the page itself, which works because Lower
// keeps every position. All href values come before the src values, and only double-quoted ones
// are found.
std::vector<std::string> Hrefs(const std::string& page) {
  std::vector<std::string> out;
  const std::string lower = Lower(page);
  for (const char* attr : {"href=\"", "src=\""}) {
    std::size_t at = 0;
    while ((at = lower.find(attr, at)) != std::string::npos) {
      at += std::char_traits<char>::length(attr);
      std::size_t end = page.find('"', at);
      if (end == std::string::npos) break;
      out.push_back(page.substr(at, end - at));
      at = end;
    }
  }
  return out;
}

std::vector<std::string> BrokenLinks(const fs::path& folder) {
  const auto files = ReadSite(folder);
  std::vector<std::string> broken;
  for (const auto& [name, text] : files) {
    if (!IsPage(name)) continue;
    for (const std::string& href : Hrefs(text)) {
      const std::string l = Lower(href);
      // Addresses elsewhere, and data: addresses, which carry what they show.
      if (l.rfind("http:", 0) == 0 || l.rfind("https:", 0) == 0 || l.rfind("mailto:", 0) == 0 ||
          l.rfind("data:", 0) == 0)
        continue;
      std::string target = href, anchor;
      if (std::size_t hash = href.find('#'); hash != std::string::npos) {
        target = href.substr(0, hash);
        anchor = href.substr(hash + 1);
      }
      // An address such as #e7 points into the page it stands on.
      if (target.empty()) target = name;
      auto found = files.find(target);
      bool ok = found != files.end();
      if (ok && !anchor.empty())
        ok = Lower(found->second).find("name=\"" + Lower(anchor) + "\"") != std::string::npos;
      if (!ok) broken.push_back(name + " -> " + href);
    }
  }
  return broken;
}

// Standard error is merged into the output. The status is what pclose returns, so 0 means success
// but an exit code of 1 reads as 256 on Linux; -1 also covers a pipe that could not be opened.
ShellRun Shell(const std::string& command) {
  ShellRun r;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return {-1, "cannot start: " + command};
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.output.append(buf, n);
  r.status = ::pclose(pipe);
  return r;
}

}  // namespace lark::test
