// What a bracketed name in a template is, for the packager's colouring: a variable the
// passes replace, a command they resolve, or a name that nothing knows and the command
// pass will remove (a typo, a name in the wrong case).
#pragma once
#include <string_view>

namespace lark {

enum class TemplateNameKind { Variable, Command, Unknown };

// `name` is what follows "[%" up to the closing "%]" or the first "~~"; `hasArgument`
// says whether a "~~" followed it.
TemplateNameKind ClassifyTemplateName(std::string_view name, bool hasArgument);

}  // namespace lark
