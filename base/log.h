// The publish log as the core sees it: lines in one of four colours.
#pragma once
#include <string>

namespace lark {

enum class LogColor { Plain, Red, Green, Blue };

class Log {
 public:
  virtual ~Log() = default;
  virtual void line(LogColor color, const std::string& text) = 0;
  virtual void clear() = 0;

  void plain(const std::string& text) { line(LogColor::Plain, text); }
  void red(const std::string& text) { line(LogColor::Red, text); }
  void green(const std::string& text) { line(LogColor::Green, text); }
  void blue(const std::string& text) { line(LogColor::Blue, text); }
};

// For jobs run where nobody reads the log.
class NullLog final : public Log {
 public:
  void line(LogColor, const std::string&) override {}
  void clear() override {}
};

}  // namespace lark
