// The command line's side of the core's interfaces: the log and status lines go to
// standard output, questions are printed with the answer the command gives them.
#pragma once
#include <deque>
#include <ostream>
#include <string>

#include "base/log.h"
#include "base/progress.h"
#include "base/prompt.h"
#include "base/status.h"

namespace lark::cli {

class ConsoleLog final : public Log {
 public:
  ConsoleLog(std::ostream& out, bool colour) : out_(out), colour_(colour) {}
  void line(LogColor color, const std::string& text) override;
  void clear() override {}
  bool sawRed() const { return sawRed_; }

 private:
  std::ostream& out_;
  bool colour_;
  bool sawRed_ = false;
};

class ConsoleStatus final : public Status {
 public:
  explicit ConsoleStatus(std::ostream& out) : out_(out) {}
  void show(const std::string& caption) override;
  void message(const std::string& text) override;
  void close() override {}

 private:
  std::ostream& out_;
};

// A job's closing summary as the last line of its output; the steps are left out, as
// the log already names every file.
class ConsoleSummary final : public Progress {
 public:
  explicit ConsoleSummary(std::ostream& out) : out_(out) {}
  void step(int, int, const std::string&) override {}
  void bytes(std::uintmax_t, std::uintmax_t) override {}
  void finish(const std::string& summary) override { out_ << summary << '\n'; }

 private:
  std::ostream& out_;
};

// Answers Yes/No questions from a script ("YNYNN"), then No; OK/Cancel questions with
// a fixed answer. Every question is printed with its answer.
class ConsolePrompt final : public Prompt {
 public:
  explicit ConsolePrompt(std::ostream& out) : out_(out) {}
  void setYesNoScript(const std::string& answers);
  void setOkAnswer(bool ok) { ok_ = ok; }
  // The one unknown SSH host key the command may trust (--accept-host-key).
  void setAcceptedHostKey(const std::string& fingerprint) { acceptedHostKey_ = fingerprint; }

  bool confirmOkCancel(const std::string& text) override;
  bool confirmYesNo(const std::string& text) override;
  bool acceptHostKey(const std::string& fingerprint, const std::string& question) override;
  Answer confirmYesNoCancel(const std::string& text) override;
  void information(const std::string& text) override;
  void error(const std::string& text) override;
  bool editBasicOptions(BlogOptionsRec& options) override;
  bool chooseTemplate(BlogOptionsRec& options) override;
  bool sawError() const { return sawError_; }

 private:
  void print(const std::string& text, const std::string& answer);
  std::ostream& out_;
  std::deque<bool> yesNo_;
  bool ok_ = true;
  std::string acceptedHostKey_;
  bool sawError_ = false;
};

}  // namespace lark::cli
