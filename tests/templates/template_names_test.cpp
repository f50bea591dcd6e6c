// What the packager's colouring calls a bracketed name: the passes' own variables, the
// commands, and everything else as unknown.
#include <gtest/gtest.h>

#include "templates/template_names.h"

namespace lark {
namespace {

TEST(ClassifyTemplateName, VariablesCommandsAndUnknownNames) {
  struct Case {
    const char* name;
    bool argument;
    TemplateNameKind kind;
  };
  const Case cases[] = {
      {"entry.title", false, TemplateNameKind::Variable},
      {"entry.attachfile.href", false, TemplateNameKind::Variable},
      {"linkto.prior.month", false, TemplateNameKind::Variable},
      {"custom.tag.10", false, TemplateNameKind::Variable},
      {"ISHOMEPAGE", false, TemplateNameKind::Variable},
      {"RANDOM", false, TemplateNameKind::Command},
      {"IFNOTBLANK", true, TemplateNameKind::Command},
      {"ifblank", true, TemplateNameKind::Command},
      {" IFBLANK", true, TemplateNameKind::Unknown},      // the keyword is not trimmed
      {"Entry.Title", false, TemplateNameKind::Unknown},  // variables match case and all
      {"entry.titel", false, TemplateNameKind::Unknown},
      {"custom.tag.11", false, TemplateNameKind::Unknown},
      {"entry.title", true, TemplateNameKind::Unknown},
      {"", false, TemplateNameKind::Unknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyTemplateName(c.name, c.argument), c.kind) << c.name;
}

}  // namespace
}  // namespace lark
