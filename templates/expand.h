// Template variables: a template page is made by the entry pass slice by slice
// (ExpandSlice), then the page pass over the whole text (SubstitutePageVariables),
// then the command pass (ResolveCommands). Always in that order: a command written in
// an "Each Entry" slice sees that entry's values, and every bracketed name that no
// pass knows is removed by the last one.
//
// The two variable passes behave exactly as if each variable, in its fixed order,
// were replaced everywhere in the text left by the ones before it: a value holding a
// later variable's name has that name replaced too, an earlier one's is left. They are
// built as one scan, linear in the text's length.
//
// Values may hold names of later variables, so a page can grow as a power of its
// values (custom tags that each hold copies of the next). No pass lets a page grow past
// kMaxPageBytes, nor replaces more than kMaxNestedNames names that values put in (copies
// of empty values cost time without growing the page): it stops with PageTooLarge
// instead, so memory and time stay bounded whatever a blog's values hold. Neither bound
// comes near an ordinary page: its own text, at most kMaxPageBytes, holds every name it
// shows, and only the names that values bring count.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "templates/package.h"
#include "templates/template_vars.h"

namespace lark {

// The largest page the variable passes make, in bytes.
inline constexpr std::size_t kMaxPageBytes = std::size_t{64} << 20;
// The most names one pass replaces inside the values it puts in.
inline constexpr std::size_t kMaxNestedNames = std::size_t{1} << 20;

// A page that would grow past kMaxPageBytes, or past kMaxNestedNames names put in by
// values, while its variables are put in. The text being made is left incomplete.
class PageTooLarge : public LarkError {
 public:
  PageTooLarge()
      : LarkError("The page would grow past 64 MB, or past a million variables put in by "
                  "other variables") {}
};

// The page variables for search engines and feed readers, without their brackets, in
// the order the page pass replaces them (last of all). The packager's insert list
// offers them from here.
const std::vector<std::string>& HeadAndFeedVariables();

// The page text followed by slice `sliceNo` of template `templateNo`, after the entry
// pass with the given record. The page text itself is not touched. Each pass below
// throws PageTooLarge as described above.
std::string ExpandSlice(const TemplatePackage& package, int templateNo,
                        std::string_view pageText, int sliceNo,
                        const templateEntryVars& entry);
// The same, appending to the page in place (no copy of the page so far).
void AppendSlice(std::string& page, const TemplatePackage& package, int templateNo,
                 int sliceNo, const templateEntryVars& entry);

// The entry pass over any text.
std::string SubstituteEntryVariables(std::string_view text, const templateEntryVars& entry);

// The page pass.
std::string SubstitutePageVariables(std::string_view text, const templatePageVars& page,
                                    const templateGlobalVars& site);

// The command pass: the random number, two sweeps of commands, then the escapes
// "**[**%" -> "[%" and "**%**]" -> "%]".
std::string ResolveCommands(std::string text);
// The same with a given number for "[%RANDOM%]" (0 to 999998).
std::string ResolveCommandsWith(std::string_view text, int randomNumber);

// One command: IFNOTBLANK and IFBLANK (any case); any other keyword gives empty text.
std::string EvaluateCommand(std::string_view keyword, std::string_view argument);

// The plain form of a styled link or list: `" class="entrylink">` and
// `" class="menulink">` become `">`; a navbtn class stays.
std::string StripLinkClasses(std::string_view text);

// A uniform whole number from 0 to 999998, independent on every call.
int DrawRandomNumber();

// Each pass's variables with their values, in the order the pass replaces them.
using VariableSteps = std::vector<std::pair<std::string, std::string>>;
VariableSteps EntryVariableSteps(const templateEntryVars& entry);
VariableSteps PageVariableSteps(const templatePageVars& page, const templateGlobalVars& site);

// A variable's value as it stands in the records: prefix, body (with the link classes
// stripped when `strip`), suffix, one after the other.
struct ValueParts {
  std::string_view prefix, body, suffix;
  bool strip = false;
};

// The two passes' names for code that renders pages from compiled slices
// (templates/compiled_page): the step (1-based) of a name's body, 0 for none; whether a
// character may stand in a body; the longest body; the value of a step.
enum class Pass { Entry, Page };
int NameStep(Pass pass, std::string_view body);
bool IsNameBodyChar(Pass pass, char c);
std::size_t LongestNameBody(Pass pass);
ValueParts EntryStepValue(int step, const templateEntryVars& entry);
ValueParts PageStepValue(int step, const templatePageVars& page, const templateGlobalVars& site);

}  // namespace lark
