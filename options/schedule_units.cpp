/*
 * Builds a systemd service and timer, or a crontab line, that run the command line program for one
 * blog, and writes, removes or looks for the two unit files. Their name comes from the blog's path
 * alone, so writing, removing and checking reach the same files without keeping a record. Only
 * files are handled here; no function tells systemd to load or start a unit.
 */
#include "options/schedule_units.h"

#include <cstdio>
#include <cstdlib>

#include "base/errors.h"
#include "base/file_io.h"
#include "store/crc32.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

// Taken as unsigned char so that UTF-8 bytes from 0x80 up are not negative and refused as below
// 0x20. A line break let through would start a new line of the unit.
void RefuseControls(const std::string& text) {
  for (unsigned char ch : text)
    if (ch < 0x20 || ch == 0x7f)
      throw LarkError("\"" + text + "\" holds a control character and cannot be written into a timer.");
}

// A single quote closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'. cron removes the backslash before %, so the shell does not see it.
std::string ShellArgument(const std::string& text) {
  std::string out = "'";
  for (char ch : text) {
    if (ch == '\'')
      out += "'\\''";
    else if (ch == '%')
      out += "\\%";
    else
      out += ch;
  }
  return out + "'";
}

}  // namespace

// Normalizing gives /a/./b and /a/b one name, but links are not resolved, so callers must keep to
// one spelling of the path.
std::string DueUnitName(const fs::path& blog) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x",
                static_cast<unsigned>(CalculateCRC32String(blog.lexically_normal().string())));
  return std::string("larkpage-due-") + hex;
}

namespace {

// With expandsVariables $5 becomes "$$5", without it "$5"; 5% becomes "5%%" either way.
std::string Quoted(const std::string& text, bool expandsVariables) {
  RefuseControls(text);
  std::string out = "\"";
  for (char ch : text) {
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '%': out += "%%"; break;
      case '$': out += expandsVariables ? "$$" : "$"; break;
      default: out += ch;
    }
  }
  return out + "\"";
}

}  // namespace

std::string UnitArgument(const std::string& text) { return Quoted(text, true); }
std::string UnitProgram(const std::string& text) { return Quoted(text, false); }

std::string UnitText(const std::string& text) {
  RefuseControls(text);
  std::string out;
  for (char ch : text) {
    out += ch;
    if (ch == '%') out += '%';
  }
  return out;
}

// A oneshot service counts as starting until its command ends, so the timer does not begin a
// second run beside a slow one.
std::string DueServiceText(const DueCommand& c) {
  return "[Unit]\n"
         "Description=" + UnitText("Publish what is due of " + c.blog.string()) + "\n"
         "\n"
         "[Service]\n"
         "Type=oneshot\n"
         "ExecStart=" + UnitProgram(c.cli.string()) + " --home " + UnitArgument(c.home.string()) +
         " publish-due " + UnitArgument(c.blog.string()) + "\n";
}

// Names no service: systemd pairs a timer with the service of the same base name, which
// DueUnitPaths() provides.
std::string DueTimerText(const DueCommand& c) {
  return "[Unit]\n"
         "Description=" + UnitText("Publish the scheduled entries of " + c.blog.string()) + "\n"
         "\n"
         "[Timer]\n"
         "OnCalendar=minutely\n"
         // A run missed while the computer was off is made up at the next start.
         "Persistent=true\n"
         "\n"
         "[Install]\n"
         "WantedBy=timers.target\n";
}

std::string DueCrontabLine(const DueCommand& c) {
  RefuseControls(c.cli.string() + c.home.string() + c.blog.string());
  return "* * * * * " + ShellArgument(c.cli.string()) + " --home " + ShellArgument(c.home.string()) +
         " publish-due " + ShellArgument(c.blog.string());
}

fs::path UserUnitFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return fs::path(config) / "systemd" / "user";
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "") / ".config" / "systemd" / "user";
}

DueUnitFiles DueUnitPaths(const fs::path& unitFolder, const fs::path& blog) {
  const std::string name = DueUnitName(blog);
  return {unitFolder / (name + ".service"), unitFolder / (name + ".timer")};
}

DueUnitFiles WriteDueUnits(const fs::path& unitFolder, const DueCommand& command) {
  // Both texts first: a path no unit can hold leaves nothing half written.
  const std::string service = DueServiceText(command);
  const std::string timer = DueTimerText(command);
  std::error_code ec;
  fs::create_directories(unitFolder, ec);
  if (ec) throw LarkError("Cannot create " + unitFolder.string() + ": " + ec.message());
  const DueUnitFiles files = DueUnitPaths(unitFolder, command.blog);
  // The timer goes last: if its first write fails, DueUnitsInstalled(), which looks for the timer
  // alone, does not take the lone service for an installed pair.
  WriteFileAtomically(files.service, service);
  WriteFileAtomically(files.timer, timer);
  return files;
}

bool RemoveDueUnits(const fs::path& unitFolder, const fs::path& blog) {
  const DueUnitFiles files = DueUnitPaths(unitFolder, blog);
  std::error_code ec;
  // remove() gives false without an error for a missing file, so a pair of which only one is left
  // is cleared too.
  const bool timer = fs::remove(files.timer, ec);
  if (ec) throw LarkError("Cannot remove " + files.timer.string() + ": " + ec.message());
  const bool service = fs::remove(files.service, ec);
  if (ec) throw LarkError("Cannot remove " + files.service.string() + ": " + ec.message());
  return timer || service;
}

bool DueUnitsInstalled(const fs::path& unitFolder, const fs::path& blog) {
  std::error_code ec;
  return fs::exists(DueUnitPaths(unitFolder, blog).timer, ec);
}

}  // namespace lark
