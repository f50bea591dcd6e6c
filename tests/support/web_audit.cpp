/*
 * Runs the web audit script through the shell and turns its text output into reports. Each public
 * runner builds an argument string, RunScript executes it and returns the output's lines, and the
 * runner parses them. Unindented lines open a report and lines indented by two spaces belong to
 * the report before them. Failures are recorded as non-fatal test failures, so callers still get
 * what was parsed.
 */
#include "tests/support/web_audit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace lark::test {

namespace {

fs::path AuditsDir() {
  // An empty variable counts as unset.
  if (const char* dir = std::getenv("LARK_WEB_AUDITS"); dir && *dir) return dir;
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "/root") / ".cache" / "larkpage-web-audits";
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  // A single quote cannot be escaped inside single quotes, so it closes the string, adds an
  // escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the audit script with `args`; its output's lines. A failed run fails the test.
std::vector<std::string> RunScript(const std::string& args, const fs::path& work) {
  fs::create_directories(work);
  // Fixed names: a later run in the same work folder overwrites these files.
  const fs::path out = work / "web-audit.out", err = work / "web-audit.err";
  const std::string command = "LARK_WEB_AUDITS=" + Quote(AuditsDir().string()) + " node " +
                              Quote((fs::path(LARK_TEST_SOURCE_DIR) / "scripts" / "web-audit.mjs").string()) +
                              " " + args + " >" + Quote(out.string()) + " 2>" + Quote(err.string());
  const int rc = std::system(command.c_str());
  // Both streams go into the failure message, since the redirection hides them from the test's own
  // output.
  EXPECT_EQ(rc, 0) << command << "\n" << Slurp(err) << Slurp(out);
  std::vector<std::string> lines;
  std::istringstream in(Slurp(out));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Join(const std::vector<std::string>& items) {
  std::string s;
  for (const std::string& i : items) s += " " + Quote(i);
  return s;
}

}  // namespace

bool WebAuditsInstalled() {
  const fs::path dir = AuditsDir();
  // The shell's command -v looks the programs up in PATH; the packages are looked for under the
  // audits folder.
  return std::system("command -v node >/dev/null && command -v java >/dev/null && command -v chromium >/dev/null") == 0 &&
         fs::exists(dir / "node_modules" / "lighthouse" / "package.json") &&
         fs::exists(dir / "node_modules" / "vnu-jar" / "build" / "dist" / "vnu.jar");
}

std::vector<LighthouseReport> RunLighthouse(const std::vector<std::string>& urls,
                                            const std::string& formFactor, const fs::path& work) {
  std::vector<LighthouseReport> reports;
  for (const std::string& line : RunScript("lighthouse --form-factor " + formFactor + Join(urls), work)) {
    if (line.starts_with("  ")) {
      if (!reports.empty()) reports.back().costs += line + "\n";
      continue;
    }
    std::istringstream words(line);
    LighthouseReport r;
    words >> r.url >> r.formFactor;
    // The rest of the line is pairs of id and score: "seo 92" stores 92, and "none" stores -1 to
    // keep it apart from a real 0.
    for (std::string id, score; words >> id >> score;) r.scores[id] = score == "none" ? -1 : std::stoi(score);
    reports.push_back(r);
  }
  // A page that gave no line shows up here as a missing report.
  EXPECT_EQ(reports.size(), urls.size());
  return reports;
}

std::vector<ContrastReport> RunContrast(const std::vector<std::string>& urls, const std::string& scheme,
                                        int width, const fs::path& work) {
  std::vector<ContrastReport> reports;
  for (const std::string& line : RunScript("contrast --scheme " + scheme + " --width " +
                                               std::to_string(width) + Join(urls), work)) {
    if (line.starts_with("  ")) {
      if (!reports.empty()) reports.back().problems += line + "\n";
      continue;
    }
    std::istringstream words(line);
    ContrastReport r;
    std::string skip, lowest;
    // Only the words in places 1, 5 and 7 are kept; the others are labels or settings. A change to
    // the script's wording has to keep these places.
    words >> r.url >> skip >> skip >> skip >> r.checked >> skip >> lowest;
    // "none" leaves 0, so read lowest together with checked.
    r.lowest = lowest == "none" ? 0 : std::stod(lowest);
    reports.push_back(r);
  }
  EXPECT_EQ(reports.size(), urls.size());
  return reports;
}

std::vector<std::string> RunNuChecker(const std::vector<fs::path>& files, const fs::path& work) {
  std::vector<std::string> names;
  for (const fs::path& f : files) names.push_back(f.string());
  return RunScript("vnu" + Join(names), work);
}

}  // namespace lark::test
