// Everything the core asks of the person at the desk. The desktop answers with message
// boxes and dialogs, the command line with its flags, the tests with scripted answers.
#pragma once
#include <string>

namespace lark {

struct BlogOptionsRec;

enum class Answer { Ok, Cancel, Yes, No };

class Prompt {
 public:
  virtual ~Prompt() = default;
  // OK/Cancel: true for OK.
  virtual bool confirmOkCancel(const std::string& text) = 0;
  // Yes/No: true for Yes.
  virtual bool confirmYesNo(const std::string& text) = 0;
  // Yes/No where Yes throws work away: a hasty Enter must answer No.
  virtual bool confirmYesNoDefaultNo(const std::string& text) { return confirmYesNo(text); }
  // Yes/No/Cancel.
  virtual Answer confirmYesNoCancel(const std::string& text) = 0;
  virtual void information(const std::string& text) = 0;
  // A plain message box: no icon, OK. Where a box with neither kind is meant.
  virtual void message(const std::string& text) { information(text); }
  virtual void error(const std::string& text) = 0;
  // An SSH server showed a host key this computer does not know: true trusts it.
  // A Yes/No question; the command line answers from its --accept-host-key flag.
  virtual bool acceptHostKey(const std::string& fingerprint, const std::string& question) {
    (void)fingerprint;
    return confirmYesNo(question);
  }

  // Dialogs the core starts. Each edits a copy of the options and returns true when the
  // person saved; the caller then takes the copy and saves it.
  virtual bool editBasicOptions(BlogOptionsRec& options) = 0;
  virtual bool chooseTemplate(BlogOptionsRec& options) = 0;
};

}  // namespace lark
