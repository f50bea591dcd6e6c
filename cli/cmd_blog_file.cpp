// Commands on the blog file itself: making a new one and reading or setting options.
#include <iomanip>

#include "base/clock.h"
#include "cli/cli_app.h"
#include "publish/ftp_values.h"
#include "store/blog_db.h"
#include "store/option_defs.h"

namespace lark::cli {

namespace {

// The answers are handed over before CreateBlogFile runs, because the prompt takes them one by one
// from the front as questions come up. With "YN" a third Yes/No question gets No, and without
// --answers every one does.
int RunNew(CliContext& c) {
  std::string answers;
  c.takeOption("--answers", answers);
  if (c.args.size() != 1) return kUsage;
  // The prompt would read any other letter as No, so a mistyped script is refused here, before a
  // file is made.
  for (char ch : answers)
    if (ch != 'Y' && ch != 'N' && ch != 'y' && ch != 'n') return kUsage;
  c.prompt.setYesNoScript(answers);
  BlogDb blog(c.home);
  SystemClock clock;
  if (!blog.CreateBlogFile(c.args[0], c.prompt, clock)) return kFailed;
  c.out << "Created " << c.args[0] << '\n';
  return kOk;
}

// Used by all three forms of the options command, so the password's own text is not printed by any
// of them. One that is stored but unreadable counts as entered too.
std::string ShownValue(const BlogOptionsRec& options, const OptionDef& def) {
  if (def.key == 505)
    return options.FtpPassword.empty() && options.FtpPasswordUnreadable.empty() ? ""
                                                                               : "(entered)";
  if (def.key == 510 && options.SimultaneousUploads == kAutomaticSimultaneousUploads)
    return "automatic";
  return OptionValueText(options, def);
}

// The number of arguments picks the form: one lists every option, two print one option, three set
// it.
int RunOptions(CliContext& c) {
  if (c.args.empty() || c.args.size() > 3) return kUsage;
  BlogDb blog(c.home);
  blog.OpenBlogFile(c.args[0], c.prompt);
  if (c.args.size() == 1) {
    for (const OptionDef& def : OptionDefsInSaveOrder())
      c.out << def.key << '\t' << def.name << '\t' << ShownValue(blog.options(), def) << '\n';
    return kOk;
  }
  int key = 0;
  try {
    key = std::stoi(c.args[1]);
  } catch (...) {
    c.err << "wrenpost-cli: \"" << c.args[1] << "\" is not an option key\n";
    return kUsage;
  }
  const OptionDef* def = FindOptionDef(key);
  if (!def) {
    c.err << "wrenpost-cli: there is no option with key " << key << '\n';
    return kUsage;
  }
  if (c.args.size() == 2) {
    c.out << ShownValue(blog.options(), *def) << '\n';
    return kOk;
  }
  // Both checks on the value return before SaveOptions, so a refused value is never saved.
  if (std::string refusal = FtpValueRefusal(key, c.args[2]); !refusal.empty()) {
    c.err << "wrenpost-cli: " << refusal << '\n';
    return kUsage;
  }
  if (!SetOptionFromText(blog.options(), *def, c.args[2])) {
    c.err << "wrenpost-cli: option " << key << " takes a number"
          << (key == 510 ? " from 1 to 8 or \"automatic\"" : "") << '\n';
    return kUsage;
  }
  // A password given here replaces one that this account could not open.
  if (key == 505) blog.options().FtpPasswordUnreadable.clear();
  // Until this call the new value stands only in the open blog's options. The line printed
  // afterwards reads it back from there, so a new password shows as "(entered)".
  blog.SaveOptions();
  c.out << def->key << '\t' << def->name << '\t' << ShownValue(blog.options(), *def) << '\n';
  return kOk;
}

}  // namespace

std::vector<CliCommand> BlogFileCommands() {
  return {
      {"new", "new BLOG.zdb [--answers YNYNN]", RunNew},
      {"options", "options BLOG.zdb [KEY [VALUE]]", RunOptions},
  };
}

}  // namespace lark::cli
