#include "templates/template_names.h"

#include <set>
#include <string>

#include "base/text.h"
#include "templates/expand.h"

namespace lark {

namespace {

// The names of both variable passes, taken from the passes themselves so that the
// colouring never disagrees with what a page gets.
const std::set<std::string, std::less<>>& VariableNames() {
  static const std::set<std::string, std::less<>> names = [] {
    std::set<std::string, std::less<>> n;
    auto add = [&n](const VariableSteps& steps) {
      for (const auto& [bracketed, value] : steps)
        n.insert(bracketed.substr(2, bracketed.size() - 4));
    };
    add(EntryVariableSteps({}));
    add(PageVariableSteps({}, {}));
    return n;
  }();
  return names;
}

}  // namespace

TemplateNameKind ClassifyTemplateName(std::string_view name, bool hasArgument) {
  // Command keywords are matched in any case, variables exactly.
  if (hasArgument)
    return EqualsNoCase(name, "IFNOTBLANK") || EqualsNoCase(name, "IFBLANK")
               ? TemplateNameKind::Command
               : TemplateNameKind::Unknown;
  if (name == "RANDOM") return TemplateNameKind::Command;
  return VariableNames().contains(name) ? TemplateNameKind::Variable : TemplateNameKind::Unknown;
}

}  // namespace lark
