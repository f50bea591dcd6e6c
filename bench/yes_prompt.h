// The prompt of a benchmark that wants every question answered OK or Yes and nothing shown.
#pragma once
#include <string>

#include "base/prompt.h"
#include "store/blog_options_rec.h"

namespace lark::bench {

class YesPrompt final : public Prompt {
 public:
  bool confirmOkCancel(const std::string&) override { return true; }
  bool confirmYesNo(const std::string&) override { return true; }
  Answer confirmYesNoCancel(const std::string&) override { return Answer::Yes; }
  void information(const std::string&) override {}
  void error(const std::string&) override {}
  bool editBasicOptions(BlogOptionsRec&) override { return false; }
  bool chooseTemplate(BlogOptionsRec&) override { return false; }
};

}  // namespace lark::bench
