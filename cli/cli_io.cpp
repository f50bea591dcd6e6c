#include "cli/cli_io.h"

namespace lark::cli {

void ConsoleLog::line(LogColor color, const std::string& text) {
  if (color == LogColor::Red) sawRed_ = true;
  if (colour_ && color != LogColor::Plain) {
    const char* code = color == LogColor::Red ? "31" : color == LogColor::Green ? "32" : "34";
    out_ << "\x1b[" << code << "m" << text << "\x1b[0m\n";
  } else {
    out_ << text << '\n';
  }
  // A terminal shows each line as it comes; into a file or a pipe the lines go in blocks,
  // as standard output does, so a run of ten thousand pages is not ten thousand writes.
  if (colour_) out_.flush();
}

void ConsoleStatus::show(const std::string& caption) {
  if (!caption.empty()) out_ << "[" << caption << "]\n";
}

void ConsoleStatus::message(const std::string& text) {
  if (!text.empty()) out_ << text << '\n';
}

void ConsolePrompt::setYesNoScript(const std::string& answers) {
  yesNo_.clear();
  for (char c : answers) yesNo_.push_back(c == 'Y' || c == 'y');
}

void ConsolePrompt::print(const std::string& text, const std::string& answer) {
  out_ << text << "\n-> " << answer << '\n';
}

bool ConsolePrompt::confirmOkCancel(const std::string& text) {
  print(text, ok_ ? "OK" : "Cancel");
  return ok_;
}

bool ConsolePrompt::confirmYesNo(const std::string& text) {
  bool yes = false;
  if (!yesNo_.empty()) {
    yes = yesNo_.front();
    yesNo_.pop_front();
  }
  print(text, yes ? "Yes" : "No");
  return yes;
}

bool ConsolePrompt::acceptHostKey(const std::string& fingerprint, const std::string& question) {
  // Only the key that the person looked at beforehand and named: any other is refused,
  // so that a changed server cannot slip through on a flag given for another.
  const bool yes = !acceptedHostKey_.empty() && fingerprint == acceptedHostKey_;
  print(question, yes ? "Yes (--accept-host-key " + fingerprint + ")"
                      : "No (to trust it, run the command again with --accept-host-key " +
                            fingerprint + ")");
  return yes;
}

Answer ConsolePrompt::confirmYesNoCancel(const std::string& text) {
  print(text, "Cancel");
  return Answer::Cancel;
}

void ConsolePrompt::information(const std::string& text) { out_ << text << '\n'; }

void ConsolePrompt::error(const std::string& text) {
  sawError_ = true;
  out_ << "Error: " << text << '\n';
}

bool ConsolePrompt::editBasicOptions(BlogOptionsRec&) {
  out_ << "(the basic options dialog is skipped on the command line)\n";
  return false;
}

bool ConsolePrompt::chooseTemplate(BlogOptionsRec&) {
  out_ << "(the template options dialog is skipped on the command line)\n";
  return false;
}

}  // namespace lark::cli
