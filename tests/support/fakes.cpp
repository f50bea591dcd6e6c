/*
 * Answers prompts from a queue and searches recorded log lines. A confirmation notes its text,
 * then takes one answer through next(). The option dialogs leave the queue alone: they count the
 * call and run the test's callback.
 */
#include "tests/support/fakes.h"

namespace lark::test {

Answer ScriptedPrompt::next() {
  if (answers_.empty()) return fallback_;
  Answer a = answers_.front();
  answers_.pop_front();
  return a;
}

// Yes counts as consent here just as Ok does, so the default answer works for both kinds of
// question.
bool ScriptedPrompt::confirmOkCancel(const std::string& text) {
  questions.push_back(text);
  Answer a = next();
  return a == Answer::Ok || a == Answer::Yes;
}

bool ScriptedPrompt::confirmYesNo(const std::string& text) {
  questions.push_back(text);
  Answer a = next();
  return a == Answer::Ok || a == Answer::Yes;
}

Answer ScriptedPrompt::confirmYesNoCancel(const std::string& text) {
  questions.push_back(text);
  return next();
}

bool ScriptedPrompt::editBasicOptions(BlogOptionsRec& options) {
  ++basicOptionsShown;
  // Without a callback the dialog acts as cancelled and leaves the options untouched.
  if (!basicOptionsEdit) return false;
  basicOptionsEdit(options);
  return true;
}

bool ScriptedPrompt::chooseTemplate(BlogOptionsRec& options) {
  ++templateShown;
  if (!templateEdit) return false;
  templateEdit(options);
  return true;
}

std::vector<std::string> RecordingLog::texts() const {
  std::vector<std::string> out;
  for (const auto& [c, t] : lines) out.push_back(t);
  return out;
}

std::vector<std::string> RecordingLog::texts(LogColor color) const {
  std::vector<std::string> out;
  for (const auto& [c, t] : lines)
    if (c == color) out.push_back(t);
  return out;
}

// The fragment must lie within one line.
bool RecordingLog::contains(const std::string& fragment) const {
  for (const auto& [c, t] : lines)
    if (t.find(fragment) != std::string::npos) return true;
  return false;
}

std::string RecordingLog::joined() const {
  std::string out;
  for (const auto& [c, t] : lines) out += t + "\n";
  return out;
}

}  // namespace lark::test
