// Test doubles for the core's interfaces: a prompt answered from a script, a log and a
// status window that record, a clock that stands still.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/log.h"
#include "base/prompt.h"
#include "base/progress.h"
#include "base/status.h"
#include "store/blog_options_rec.h"

namespace lark::test {

// Answers queue up in answers_ through the chained calls, with fallback_ behind them, and the
// texts shown are kept in public vectors. A test scripts the prompt first, runs the code, then
// checks the vectors.
class ScriptedPrompt final : public Prompt {
 public:
  // Answers for confirmations, taken in order; when they run out, OK/Yes unless
  // setDefault says otherwise.
  ScriptedPrompt& answer(Answer a) { answers_.push_back(a); return *this; }
  // Returns the prompt so that a script reads in order: prompt.no().yes() queues No first and Yes
  // second.
  ScriptedPrompt& yes() { return answer(Answer::Yes); }
  ScriptedPrompt& no() { return answer(Answer::No); }
  ScriptedPrompt& ok() { return answer(Answer::Ok); }
  ScriptedPrompt& cancel() { return answer(Answer::Cancel); }
  ScriptedPrompt& setDefault(Answer a) { fallback_ = a; return *this; }
  // What the option dialogs do with the copy they are given; they save when set.
  std::function<void(BlogOptionsRec&)> basicOptionsEdit;
  std::function<void(BlogOptionsRec&)> templateEdit;

  bool confirmOkCancel(const std::string& text) override;
  bool confirmYesNo(const std::string& text) override;
  // Notes the text in noFirstQuestions and then passes it on to confirmYesNo, whose answer it
  // returns unchanged. The No default is therefore only recorded; it does not turn the answer into
  // No.
  bool confirmYesNoDefaultNo(const std::string& text) override {
    noFirstQuestions.push_back(text);
    return confirmYesNo(text);
  }
  Answer confirmYesNoCancel(const std::string& text) override;
  void information(const std::string& text) override { informations.push_back(text); }
  void message(const std::string& text) override { messages.push_back(text); }
  void error(const std::string& text) override { errors.push_back(text); }
  bool editBasicOptions(BlogOptionsRec& options) override;
  bool chooseTemplate(BlogOptionsRec& options) override;

  std::vector<std::string> questions;
  // The questions among them whose box answers No to Enter.
  std::vector<std::string> noFirstQuestions;
  std::vector<std::string> informations;
  std::vector<std::string> messages;  // plain message boxes
  std::vector<std::string> errors;
  int basicOptionsShown = 0;
  int templateShown = 0;

 private:
  Answer next();
  std::deque<Answer> answers_;
  Answer fallback_ = Answer::Yes;
};

class RecordingLog final : public Log {
 public:
  void line(LogColor color, const std::string& text) override { lines.emplace_back(color, text); }
  // After a clear, lines holds just what was logged since, so clears is what tells a test that an
  // empty log was emptied and not merely unused.
  void clear() override { lines.clear(); ++clears; }
  std::vector<std::string> texts() const;
  std::vector<std::string> texts(LogColor color) const;
  bool contains(const std::string& fragment) const;
  std::string joined() const;
  std::vector<std::pair<LogColor, std::string>> lines;
  int clears = 0;
};

class RecordingStatus final : public Status {
 public:
  void show(const std::string& caption) override { captions.push_back(caption); visible = true; }
  void message(const std::string& text) override { messages.push_back(text); }
  // Only the flag changes; captions and messages stay, so they can still be checked once the
  // window is closed.
  void close() override { visible = false; }
  std::vector<std::string> captions, messages;
  bool visible = false;
};

class RecordingProgress final : public Progress {
 public:
  struct Step {
    int done, total;
    std::string current;
    // Lets a test compare steps with a literal list; two steps are equal when done, total and
    // current all match.
    bool operator==(const Step&) const = default;
  };
  void step(int done, int total, const std::string& current) override {
    steps.push_back({done, total, current});
  }
  // Byte counts go into a list of their own, so how they interleaved with the calls of step() is
  // not kept.
  void bytes(std::uintmax_t done, std::uintmax_t total) override {
    byteSteps.emplace_back(done, total);
  }
  void finish(const std::string& summary) override { summaries.push_back(summary); }
  std::vector<std::pair<std::uintmax_t, std::uintmax_t>> byteSteps;
  std::vector<Step> steps;
  std::vector<std::string> summaries;
};

// Time moves only through set(), so results that depend on it repeat exactly. Without arguments it
// is 14:30:05 on 12 May 2008.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(DateTime t = {2008, 5, 12, 14, 30, 5}, int offsetMinutes = 120)
      : now_(t), offset_(offsetMinutes) {}
  DateTime now() const override { return now_; }
  // The date is ignored, so there is no change for summer time: with the default, January and July
  // both give 120.
  int utcOffsetMinutes(const DateTime&) const override { return offset_; }
  void set(DateTime t) { now_ = t; }

 private:
  DateTime now_;
  int offset_;
};

}  // namespace lark::test
