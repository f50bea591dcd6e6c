// "Publish scheduled entries automatically" outside the program: a systemd user timer
// and its service that run `wrenpost-cli publish-due` on one blog every minute, or, where
// there is no systemd, the crontab line that does the same. Each blog has units of its
// own, named after a checksum of its path, so several blogs can be scheduled at once.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace lark {

// What the units run: wrenpost-cli --home HOME publish-due BLOG.
struct DueCommand {
  std::filesystem::path cli;   // absolute
  std::filesystem::path home;  // the program folder
  std::filesystem::path blog;  // absolute
};

// "larkpage-due-1a2b3c4d": the units' name without ".service" or ".timer".
std::string DueUnitName(const std::filesystem::path& blog);

// One argument of a unit's command line: in double quotes, with \ and " escaped and %
// and $ doubled, so systemd neither splits it nor expands specifiers or variables in
// it. Throws LarkError for a text with control characters, which no unit line can hold.
std::string UnitArgument(const std::string& text);
// The program of a command line: the same, but for $, which systemd does not expand
// there (a doubled one would stay doubled).
std::string UnitProgram(const std::string& text);
// Free text of a unit (its Description): % doubled, control characters refused.
std::string UnitText(const std::string& text);

std::string DueServiceText(const DueCommand& command);
std::string DueTimerText(const DueCommand& command);
// "* * * * * 'cli' --home 'home' publish-due 'blog'": each argument in single quotes
// for the shell, % escaped for cron (which would end the command there).
std::string DueCrontabLine(const DueCommand& command);

// ~/.config/systemd/user ($XDG_CONFIG_HOME/systemd/user when that is set).
std::filesystem::path UserUnitFolder();

struct DueUnitFiles {
  std::filesystem::path service;
  std::filesystem::path timer;
};
DueUnitFiles DueUnitPaths(const std::filesystem::path& unitFolder,
                          const std::filesystem::path& blog);
// Writes both units whole (the folder is made when missing); throws LarkError.
DueUnitFiles WriteDueUnits(const std::filesystem::path& unitFolder, const DueCommand& command);
// Removes both; false when neither was there.
bool RemoveDueUnits(const std::filesystem::path& unitFolder, const std::filesystem::path& blog);
bool DueUnitsInstalled(const std::filesystem::path& unitFolder, const std::filesystem::path& blog);

}  // namespace lark
