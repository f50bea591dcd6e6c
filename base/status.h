// The status window as the core sees it: a small window with a caption and one line.
#pragma once
#include <string>

namespace lark {

class Status {
 public:
  virtual ~Status() = default;
  virtual void show(const std::string& caption) = 0;
  virtual void message(const std::string& text) = 0;
  virtual void close() = 0;
};

class NullStatus final : public Status {
 public:
  void show(const std::string&) override {}
  void message(const std::string&) override {}
  void close() override {}
};

}  // namespace lark
