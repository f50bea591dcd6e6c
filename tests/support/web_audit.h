// The real readers of a served site, through scripts/web-audit.mjs: Lighthouse and axe-core
// in Debian's chromium, the Nu HTML Checker in Debian's Java. Installed by
// lark_install_web_audits (scripts/packages.sh) into LARK_WEB_AUDITS.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace lark::test {

// True when node, java, chromium and the npm packages are all there.
bool WebAuditsInstalled();

struct LighthouseReport {
  std::string url, formFactor;
  std::map<std::string, int> scores;  // performance, accessibility, best-practices, seo
  std::string costs;                  // the audits that cost points, a line each
};

// Lighthouse on each page, as a phone ("mobile") or a desktop ("desktop"), with its
// default simulated throttling. `work` keeps the output. A run that fails fails the test
// and returns what it reported.
std::vector<LighthouseReport> RunLighthouse(const std::vector<std::string>& urls,
                                            const std::string& formFactor,
                                            const std::filesystem::path& work);

struct ContrastReport {
  std::string url;
  int checked = 0;        // text elements measured
  double lowest = 0;      // the lowest ratio among them
  std::string problems;   // "low" and "unsure" lines
};

// axe-core's colour contrast rule with prefers-color-scheme emulated ("light", "dark").
std::vector<ContrastReport> RunContrast(const std::vector<std::string>& urls,
                                        const std::string& scheme, int width,
                                        const std::filesystem::path& work);

// The Nu HTML Checker's errors in the files, a line each ("FILE:LINE: MESSAGE | EXTRACT").
std::vector<std::string> RunNuChecker(const std::vector<std::filesystem::path>& files,
                                      const std::filesystem::path& work);

}  // namespace lark::test
