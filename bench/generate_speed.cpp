// Times whole runs of "wrenpost-cli generate" on synthetic blogs: N entries over ten
// years, 20 categories, bodies of about 2 KB; one blog of mixed entries (80 % blog
// entries, 15 % articles, 5 % static pages) and one of articles only. For each blog:
// a clean generation into an empty output folder, the same again before publishing, a
// regeneration in which every page
// changed, and an unchanged regeneration after "Mark All as Published" (repeated, with the
// best, middle and worst of the repeats). Prints seconds, pages per second, files written
// and the peak memory of the generating process.
// The blogs use the built-in template package.
//
// With --vs-hugo (and `hugo` on PATH) the same posts are also built by Hugo with a minimal
// theme in the same run, and both programs' clean and unchanged runs are timed three times
// each (medians), with the ratios between them.
//
//   bench_generate_speed [--sizes 1000,10000,100000] [--mix articles|mixed|both]
//                        [--cli PATH] [--work DIR] [--keep] [--vs-hugo] [--threads N]
//
// --threads N is handed to every "generate" (a program from before the setting was made
// refuses it: leave it out to measure one).
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/program_folder.h"
#include "bench/synthetic_blog.h"
#include "bench/synthetic_text.h"
#include "store/blog_options.h"
#include "store/blog_schema.h"
#include "store/entries.h"
#include "store/option_defs.h"
#include "store/step_transaction.h"
#include "templates/builtin_package.h"

namespace fs = std::filesystem;
using namespace lark;
using bench::Lcg;
using bench::BuildBlog;
using bench::Mix;
using bench::SyntheticEntry;
using bench::CategoryName;

namespace {

// "--threads N" for every generate, when given.
std::vector<std::string> gThreads;

std::vector<std::string> GenerateArgs(const fs::path& home, const fs::path& blog) {
  std::vector<std::string> args = {"--home", home.string(), "generate"};
  args.insert(args.end(), gThreads.begin(), gThreads.end());
  args.push_back(blog.string());
  return args;
}

struct RunResult {
  double seconds = 0;     // wall clock
  double cpuSeconds = 0;  // user + system time of the process
  long peakKb = 0;
  int exitCode = -1;
  std::string output;
};

// Runs the command line as its own process so that its peak memory is its own.
RunResult RunCli(const fs::path& cli, const std::vector<std::string>& args) {
  char outName[] = "/tmp/lark-bench-out-XXXXXX";
  int outFd = mkstemp(outName);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(outFd, 1);
    dup2(outFd, 2);
    std::vector<char*> argv;
    std::string program = cli.string();
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  RunResult r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peakKb = usage.ru_maxrss;
  r.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                 usage.ru_stime.tv_usec / 1e6;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(outName);
  std::stringstream ss;
  ss << in.rdbuf();
  r.output = ss.str();
  close(outFd);
  unlink(outName);
  return r;
}

std::map<std::string, fs::file_time_type> Snapshot(const fs::path& folder) {
  std::map<std::string, fs::file_time_type> files;
  for (const auto& e : fs::directory_iterator(folder))
    files[e.path().filename().string()] = e.last_write_time();
  return files;
}

int WrittenSince(const std::map<std::string, fs::file_time_type>& before, const fs::path& folder) {
  int written = 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    auto it = before.find(e.path().filename().string());
    if (it == before.end() || it->second != e.last_write_time()) ++written;
  }
  return written;
}

std::string SummaryLine(const std::string& output) {
  std::size_t at = output.find("Added or Changed: ");
  if (at == std::string::npos) return "(no summary)";
  return output.substr(at, output.find('\n', at) - at);
}

// Wall time is what the person waits; on a shared machine it also holds the time the
// process waited for a core, so the CPU time is shown beside it.
void Report(const char* what, const RunResult& r, std::size_t files, int written) {
  double load[1] = {0};
  getloadavg(load, 1);
  std::printf(
      "  %-40s %7.3f s wall %7.3f s cpu %8.0f pages/s (wall) %8.0f pages/s (cpu) %6zu files "
      "%6d written %6.1f MB peak, load %.1f%s\n",
      what, r.seconds, r.cpuSeconds, files / r.seconds, files / r.cpuSeconds, files, written,
      r.peakKb / 1024.0, load[0], r.exitCode == 0 ? "" : "  (exit code not 0)");
  std::fflush(stdout);
}

constexpr int kUnchangedRepeats = 5;

bool Bench(const fs::path& cli, const fs::path& work, int n, Mix mix) {
  const std::string mixName = mix == Mix::Articles ? "articles" : "mixed";
  std::printf("%d entries, %s\n", n,
              mix == Mix::Articles ? "articles only" : "80 % entries, 15 % articles, 5 % static");
  const fs::path home = work / (mixName + "-" + std::to_string(n));
  fs::remove_all(home);
  fs::create_directories(home);
  if (!EnsureDefaultTemplateFile(home)) {
    std::fprintf(stderr, "cannot write the default package into %s\n", home.c_str());
    return false;
  }
  const fs::path blog = home / "bench.zdb";
  auto t0 = std::chrono::steady_clock::now();
  BuildBlog(blog, n, mix, home, kDefaultTemplateFileName);
  std::printf("  (blog built in %.1f s)\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  const fs::path out = home / "HTML" / "bench";
  const std::vector<std::string> generate = GenerateArgs(home, blog);

  RunResult clean = RunCli(cli, generate);
  std::size_t files = std::distance(fs::directory_iterator(out), fs::directory_iterator());
  Report("clean generation", clean, files, static_cast<int>(files));
  if (clean.exitCode != 0) std::cout << clean.output.substr(0, 2000);

  // Generated again before publishing: every page is reported as changed (against what
  // was published: nothing), but the folder holds every version already.
  auto before = Snapshot(out);
  RunResult again = RunCli(cli, generate);
  Report("unchanged, before publishing", again, files, WrittenSince(before, out));
  std::printf("    %s\n", SummaryLine(again.output).c_str());

  RunCli(cli, {"--home", home.string(), "mark-all-published", blog.string()});
  {
    // A new blog title is on every page: every page and feed changes.
    SQLite::Database db(blog.string(), SQLite::OPEN_READWRITE);
    db.exec("UPDATE tblOptions SET OptionValue = 'Benchmark Blog, renamed' WHERE OptionKey = 101");
  }
  before = Snapshot(out);
  RunResult changed = RunCli(cli, generate);
  Report("regeneration, every page changed", changed, files, WrittenSince(before, out));
  std::printf("    %s\n", SummaryLine(changed.output).c_str());

  RunCli(cli, {"--home", home.string(), "mark-all-published", blog.string()});
  before = Snapshot(out);
  RunResult unchanged = RunCli(cli, generate);
  Report("unchanged, after Mark All as Published", unchanged, files, WrittenSince(before, out));
  std::printf("    %s\n", SummaryLine(unchanged.output).c_str());

  // An unchanged run leaves everything as it found it, so it can be repeated: on a shared
  // machine the best and the middle of several runs say more than any one of them.
  std::vector<double> walls = {unchanged.seconds};
  bool repeatsOk = true;
  for (int i = 1; i < kUnchangedRepeats; ++i) {
    RunResult repeat = RunCli(cli, generate);
    repeatsOk = repeatsOk && repeat.exitCode == 0;
    walls.push_back(repeat.seconds);
  }
  std::sort(walls.begin(), walls.end());
  std::printf("    unchanged, %d runs: best %.3f s, median %.3f s, worst %.3f s; no file written: %s\n",
              kUnchangedRepeats, walls.front(), walls[walls.size() / 2], walls.back(),
              WrittenSince(before, out) == 0 ? "yes" : "NO");
  return clean.exitCode == 0 && again.exitCode == 0 && changed.exitCode == 0 &&
         unchanged.exitCode == 0 && repeatsOk;
}

// ---- The same posts through Hugo ------------------------------------------------------

fs::path FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream ss(path ? path : "");
  for (std::string dir; std::getline(ss, dir, ':');) {
    fs::path candidate = fs::path(dir) / program;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
}

std::string TwoDigits(int v) {
  char s[8];
  std::snprintf(s, sizeof s, "%02d", v);
  return s;
}

// A Hugo site of the same n posts with a minimal theme: a page per post with its date,
// text and neighbours, a list per category, the posts' section and the home page.
void BuildHugoSite(const fs::path& site, int n, Mix mix) {
  fs::remove_all(site);
  WriteText(site / "config.toml",
            "baseURL = \"http://example.com/blog/\"\n"
            "title = \"Benchmark Blog\"\n"
            "theme = \"minimal\"\n"
            "disableKinds = [\"sitemap\", \"robotsTXT\", \"404\"]\n"
            "[taxonomies]\n  category = \"categories\"\n");
  const fs::path layouts = site / "themes" / "minimal" / "layouts";
  WriteText(layouts / "_default" / "baseof.html",
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>{{ .Title }} - "
            "{{ .Site.Title }}</title></head>\n<body><h1><a href=\"{{ .Site.BaseURL }}\">"
            "{{ .Site.Title }}</a></h1>\n{{ block \"main\" . }}{{ end }}\n</body></html>\n");
  WriteText(layouts / "_default" / "single.html",
            "{{ define \"main\" }}<h2>{{ .Title }}</h2>\n<p>{{ .Date.Format \"January 2, 2006 "
            "15:04\" }}</p>\n{{ .Content }}\n<p>{{ with .PrevInSection }}<a href=\""
            "{{ .RelPermalink }}\">{{ .Title }}</a>{{ end }} | {{ with .NextInSection }}"
            "<a href=\"{{ .RelPermalink }}\">{{ .Title }}</a>{{ end }}</p>\n{{ end }}\n");
  WriteText(layouts / "_default" / "list.html",
            "{{ define \"main\" }}<h2>{{ .Title }}</h2>\n<ul>{{ range .Pages }}<li><a href=\""
            "{{ .RelPermalink }}\">{{ .Title }}</a> {{ .Summary }}</li>\n{{ end }}</ul>\n"
            "{{ end }}\n");
  WriteText(layouts / "index.html",
            "{{ define \"main\" }}<ul>{{ range first 10 .Site.RegularPages }}<li><a href=\""
            "{{ .RelPermalink }}\">{{ .Title }}</a></li>\n{{ end }}</ul>\n{{ end }}\n");
  Lcg rng{42};
  for (int i = 0; i < n; ++i) {
    BlogRec e = SyntheticEntry(rng, i, n, mix);
    const DateTime& d = e.BlogDateTime;
    std::string text = "---\ntitle: \"" + e.BlogTitle + "\"\ndate: " + std::to_string(d.year) +
                       "-" + TwoDigits(d.month) + "-" + TwoDigits(d.day) + "T" +
                       TwoDigits(d.hour) + ":" + TwoDigits(d.minute) + ":" +
                       TwoDigits(d.second) + "\ncategories: [\"" +
                       CategoryName(e.BlogCategory) + "\"";
    if (e.BlogCategory2 > 0) text += ", \"" + CategoryName(e.BlogCategory2) + "\"";
    text += "]\n";
    if (!e.BlogTeaser.empty()) text += "summary: \"" + e.BlogTeaser + "\"\n";
    text += "---\n";
    for (char c : e.BlogText)
      if (c != '\r') text += c;
    text += '\n';
    WriteText(site / "content" / "posts" / ("post-" + std::to_string(i + 1) + ".md"), text);
  }
}

std::size_t CountFiles(const fs::path& folder) {
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) ++files;
  return files;
}

struct Timing {
  double median = 0;     // wall clock
  double cpuMedian = 0;  // user + system time: Hugo spreads its work over every core
  long peakKb = 0;
  bool ok = true;
};

// Runs `prepare` untimed, then `run` timed; three times, keeping the median.
template <typename Prepare, typename Run>
Timing MedianOf3(Prepare prepare, Run run) {
  std::vector<double> walls, cpus;
  Timing t;
  for (int i = 0; i < 3; ++i) {
    prepare();
    RunResult r = run();
    t.ok = t.ok && r.exitCode == 0;
    if (r.exitCode != 0) std::cout << r.output.substr(0, 2000);
    t.peakKb = std::max(t.peakKb, r.peakKb);
    walls.push_back(r.seconds);
    cpus.push_back(r.cpuSeconds);
  }
  std::sort(walls.begin(), walls.end());
  std::sort(cpus.begin(), cpus.end());
  t.median = walls[1];
  t.cpuMedian = cpus[1];
  return t;
}

bool VersusHugo(const fs::path& cli, const fs::path& hugo, const fs::path& work, int n,
                Mix mix) {
  const std::string mixName = mix == Mix::Articles ? "articles" : "mixed";
  std::printf("%d entries, %s, against Hugo (median of 3)\n", n,
              mix == Mix::Articles ? "articles only" : "80 % entries, 15 % articles, 5 % static");
  const fs::path home = work / ("vs-hugo-" + mixName + "-" + std::to_string(n));
  fs::remove_all(home);
  fs::create_directories(home);
  if (!EnsureDefaultTemplateFile(home)) return false;
  const fs::path pristine = home / "pristine.zdb";
  const fs::path blog = home / "bench.zdb";
  BuildBlog(pristine, n, mix, home, kDefaultTemplateFileName);
  const fs::path site = home / "hugo";
  BuildHugoSite(site, n, mix);
  const fs::path out = home / "HTML" / "bench";
  const fs::path hugoOut = home / "hugo-public";
  const std::vector<std::string> generate = GenerateArgs(home, blog);
  const std::vector<std::string> hugoBuild = {"--quiet", "--source", site.string(),
                                              "--destination", hugoOut.string()};

  // A clean run each time: a fresh copy of the blog and no output folder.
  Timing oursClean = MedianOf3(
      [&] {
        fs::remove_all(out);
        fs::copy_file(pristine, blog, fs::copy_options::overwrite_existing);
      },
      [&] { return RunCli(cli, generate); });
  const std::size_t ourFiles = CountFiles(out);
  RunCli(cli, {"--home", home.string(), "mark-all-published", blog.string()});
  auto before = Snapshot(out);
  Timing oursUnchanged = MedianOf3([] {}, [&] { return RunCli(cli, generate); });
  const int ourWritten = WrittenSince(before, out);

  Timing hugoClean = MedianOf3(
      [&] {
        fs::remove_all(hugoOut);
        fs::remove_all(site / "resources");
      },
      [&] { return RunCli(hugo, hugoBuild); });
  const std::size_t hugoFiles = CountFiles(hugoOut);
  Timing hugoUnchanged = MedianOf3([] {}, [&] { return RunCli(hugo, hugoBuild); });

  double load[1] = {0};
  getloadavg(load, 1);
  std::printf("  %-22s %9s %11s %11s %11s %8s %10s\n", "", "clean", "unchanged", "clean cpu",
              "unch. cpu", "files", "peak");
  std::printf("  %-22s %7.3f s %9.3f s %9.3f s %9.3f s %8zu %7.1f MB\n", "hugo",
              hugoClean.median, hugoUnchanged.median, hugoClean.cpuMedian,
              hugoUnchanged.cpuMedian, hugoFiles,
              std::max(hugoClean.peakKb, hugoUnchanged.peakKb) / 1024.0);
  std::printf("  %-22s %7.3f s %9.3f s %9.3f s %9.3f s %8zu %7.1f MB   (unchanged run wrote %d files)\n",
              "wrenpost-cli generate", oursClean.median, oursUnchanged.median,
              oursClean.cpuMedian, oursUnchanged.cpuMedian, ourFiles,
              std::max(oursClean.peakKb, oursUnchanged.peakKb) / 1024.0, ourWritten);
  std::printf("  clean: %.2fx faster than Hugo (cpu %.2fx); unchanged: %.3fx Hugo's rebuild "
              "(cpu %.3fx); load %.1f\n",
              hugoClean.median / oursClean.median, hugoClean.cpuMedian / oursClean.cpuMedian,
              oursUnchanged.median / hugoUnchanged.median,
              oursUnchanged.cpuMedian / hugoUnchanged.cpuMedian, load[0]);
  std::fflush(stdout);
  return oursClean.ok && oursUnchanged.ok && hugoClean.ok && hugoUnchanged.ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {1000, 10000, 100000};
  std::string mixes = "both";
  fs::path cli = ExecutableFolder() / "wrenpost-cli";
  fs::path work = fs::temp_directory_path() / "lark-bench";
  bool keep = false;
  bool vsHugo = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--sizes") {
      sizes.clear();
      std::stringstream ss(value());
      for (std::string item; std::getline(ss, item, ',');) sizes.push_back(std::stoi(item));
    } else if (a == "--mix") {
      mixes = value();
    } else if (a == "--cli") {
      cli = value();
    } else if (a == "--work") {
      work = value();
    } else if (a == "--keep") {
      keep = true;
    } else if (a == "--vs-hugo") {
      vsHugo = true;
    } else if (a == "--threads") {
      gThreads = {"--threads", value()};
    } else {
      std::fprintf(stderr,
                   "usage: %s [--sizes 1000,10000,100000] [--mix articles|mixed|both] "
                   "[--cli PATH] [--work DIR] [--keep] [--vs-hugo] [--threads N]\n",
                   argv[0]);
      return 2;
    }
  }
  if (!fs::exists(cli)) {
    std::fprintf(stderr, "wrenpost-cli not found at %s (use --cli)\n", cli.c_str());
    return 2;
  }
  bool ok = true;
  if (vsHugo) {
    const fs::path hugo = FindOnPath("hugo");
    if (hugo.empty()) {
      std::fprintf(stderr, "hugo is not installed: nothing to compare with\n");
      return 2;
    }
    for (int n : sizes) {
      if (mixes == "both" || mixes == "articles") ok = VersusHugo(cli, hugo, work, n, Mix::Articles) && ok;
      if (mixes == "both" || mixes == "mixed") ok = VersusHugo(cli, hugo, work, n, Mix::Mixed) && ok;
    }
    if (!keep) fs::remove_all(work);
    return ok ? 0 : 1;
  }
  for (int n : sizes) {
    if (mixes == "both" || mixes == "articles") ok = Bench(cli, work, n, Mix::Articles) && ok;
    if (mixes == "both" || mixes == "mixed") ok = Bench(cli, work, n, Mix::Mixed) && ok;
  }
  if (!keep) fs::remove_all(work);
  return ok ? 0 : 1;
}
