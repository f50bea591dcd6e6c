// Where finished pages go: the run hands them to the tracked writer, tests collect them.
#pragma once
#include <string>
#include <string_view>

#include "templates/expand.h"

namespace lark {

class PageSink {
 public:
  virtual ~PageSink() = default;
  // name is the file name inside the output folder (prefix and extension included).
  virtual void writePage(const std::string& name, std::string_view text) = 0;
};

// A template page after its slices: the page pass, then the command pass.
inline std::string FinishTemplatePage(std::string_view text, const templatePageVars& page,
                                      const templateGlobalVars& site) {
  return ResolveCommands(SubstitutePageVariables(text, page, site));
}

}  // namespace lark
