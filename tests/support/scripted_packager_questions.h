// The packager's file questions answered from a script: each question takes the next
// answer of its own queue, an empty path (Cancel) when the queue is empty.
#pragma once
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "templates/packager_questions.h"

namespace lark::test {

class ScriptedPackagerQuestions final : public PackagerQuestions {
 public:
  std::deque<std::filesystem::path> openAnswers, saveAnswers, attachAnswers, extractAnswers;
  std::vector<std::string> offeredNames;  // what chooseExtractTarget was offered
  int asked = 0;

  std::filesystem::path choosePackageToOpen(const std::filesystem::path&) override {
    return take(openAnswers);
  }
  std::filesystem::path choosePackageToSave(const std::filesystem::path&) override {
    return take(saveAnswers);
  }
  std::filesystem::path chooseFileToAttach(const std::filesystem::path&) override {
    return take(attachAnswers);
  }
  std::filesystem::path chooseExtractTarget(const std::filesystem::path&,
                                            const std::string& name) override {
    offeredNames.push_back(name);
    return take(extractAnswers);
  }

 private:
  std::filesystem::path take(std::deque<std::filesystem::path>& q) {
    ++asked;
    if (q.empty()) return {};
    std::filesystem::path p = q.front();
    q.pop_front();
    return p;
  }
};

}  // namespace lark::test
